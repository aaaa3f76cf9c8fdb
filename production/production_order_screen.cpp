/*
 * Keeps production orders: what a department makes, for which project and warehouse, and what
 * materials, labour and other items cost. The header data set holds the whole list of orders and
 * is shared by the grid and the bound fields, so choosing a row changes the form. loadOrders fills
 * it on the first show, for a search and for a refresh; afterScroll and stateChanged then update
 * labels and buttons through showState. A changed product number makes showProduct copy the
 * product's details into the header. On saving, validate recalculates the costs before testing
 * them, and computeTotals writes them and posts the header.
 */
#include "production/production_order_screen.h"

#include "core/services/data_module.h"
#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/field_links.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavk {

// Static, because the constructor hands the result to its base before the object is built.
// lineNumberColumn is given because the line table, like the header, calls the document number
// 生产单号. Both confirmation questions contain %1, so they have a place for the number.
DocumentSpec ProductionOrderScreen::makeSpec()
{
    return {
        .formClass = formName<ProductionOrderScreen>(),
        .screenName = QStringLiteral("生产管理"),
        .headerTable = QStringLiteral("生产管理主表"),
        .numberColumn = QStringLiteral("生产单号"),
        .prefix = QStringLiteral("6"),
        .lineTable = QStringLiteral("生产管理明细"),
        .lineNumberColumn = QStringLiteral("生产单号"),
        .lineMode = DocumentSpec::LineMode::ScratchCopy,
        .auditCode = kAuditCode,
        .templateName = QStringLiteral("生产流水单"),
        .texts = {.confirmAdd = QStringLiteral("是否新增生产单-%1"),
                  .confirmModify = QStringLiteral("是否修改生产单-%1"),
                  .logAdd = QStringLiteral("新增生产单-%1"),
                  .logModify = QStringLiteral("修改生产单-%1"),
                  .logDelete = QStringLiteral("删除生产单-%1"),
                  .savedAdd = QStringLiteral("生产单据新增成功!"),
                  .savedModify = QStringLiteral("生产单据修改成功!")},
        .names = {.searchBox = QStringLiteral("F1"), .lineGrid = QStringLiteral("G_1"),
                  .entryPanel = QStringLiteral("P_1")},
    };
}

// The column names given to the base tie its cost calculation to this document's fields. The three
// boxes named here are created by the base and only placed in the form below, as materialCostBox,
// totalCostBox and unitCostBox.
ProductionOrderScreen::ProductionOrderScreen(QWidget *parent)
    : MaterialLinesScreen(makeSpec(),
                          {.noMaterial = QStringLiteral("请选择生产原料!"),
                           .entryPriceColumn = QStringLiteral("平均价"),
                           .batchColumn = QStringLiteral("生产数量"),
                           .storedWithLoss = QStringLiteral("总数量"),
                           .unitCostNeedsMaterials = true,
                           .materialBox = "w14",
                           .totalBox = "w15",
                           .unitBox = "w16"},
                          parent)
{
    setWindowTitle(QStringLiteral("生产业务管理"));
    // The casts give all the elements one type, without which the braced list could not be deduced
    // for the loop.
    for (QWidget *w : {static_cast<QWidget *>(PriorButton), static_cast<QWidget *>(NextButton),
                       static_cast<QWidget *>(AuditStamp), static_cast<QWidget *>(SettledStamp),
                       static_cast<QWidget *>(DesignBox)})
        w->hide();
    SearchBox->setPlaceholderText(QStringLiteral("按生产项目查询"));
    SearchButton->setText(QStringLiteral("查询"));
    // textEdited comes only from the user's typing, not from setText, so the list is searched
    // again at each keystroke but not when code changes the text.
    connect(SearchBox, &QLineEdit::textEdited, this, [this] { SearchButtonClick(); });

    DataModule *dm = DM();
    // The lists behind the two combos are opened in advance. An error is swallowed so that the
    // screen can still be built; if the departments fail, the warehouses are not tried here.
    try {
        if (dm) {
            dm->EnsureOpen(dm->Q_Department);
            dm->EnsureOpen(dm->Q_Warehouse);
        }
    } catch (const std::exception &) {
    }
    QWidget *h = headerArea;
    // Creates a field's widget and its binding together, with the same read-only flag for both. It
    // captures local variables by reference, so it must not be used after the constructor ends.
    auto line = [&](const char *name, const char *field, bool readOnly) {
        QLineEdit *e = readOnly ? namedReadOnly(h, name) : named<QLineEdit>(h, name);
        bindLineEdit(m_headerSource, e, QString::fromUtf8(field), readOnly);
        return e;
    };
    w1 = line("w1", "生产单号", true);
    w20 = line("w20", "生产项目", false);
    w4 = line("w4", "产品号", true);
    // 品名, 类别, 单位 and 成品类别 describe the product and come from the joins in loadOrders. They are
    // read-only because showProduct fills them from the product number.
    w5 = line("w5", "品名", true);
    w10 = line("w10", "类别", true);
    w7 = line("w7", "单位", true);
    w8 = line("w8", "成品类别", true);
    w6 = line("w6", "生产数量", false);
    w11 = line("w11", "人工成本", false);
    w12 = line("w12", "其它成本", false);
    w13 = line("w13", "备注", false);
    w9 = namedDate(h, "w9");
    bindDateEdit(m_headerSource, w9, QStringLiteral("生产日期"));
    // The department is chosen from the list of departments (the form has
    // no other way to name one).
    w2 = namedWith<PopupFilterCombo>(h, "w2", [](int all) { DM()->FilterDepartments(all); });
    w2->setMinimumWidth(130);
    bindLookupCombo(m_headerSource, w2, QStringLiteral("生产部门"), dm ? dm->Q_Department : nullptr,
                    QStringLiteral("编号"), QStringLiteral("部门名称"));
    w19 = namedWith<PopupFilterCombo>(h, "w19", [](int all) { DM()->FilterWarehouses(all); });
    w19->setMinimumWidth(130);
    bindLookupCombo(m_headerSource, w19, QStringLiteral("生产仓"), dm ? dm->Q_Warehouse : nullptr,
                    QStringLiteral("仓库编号"), QStringLiteral("仓库名字"));
    SB1 = namedButton(h, "SB1", QStringLiteral("..."));
    SB1->setMaximumWidth(28);
    b0 = namedButton(h, "b0", QStringLiteral("退出"));
    bRefresh = namedButton(h, "bRefresh", QStringLiteral("刷新"));
    l1 = named<QLabel>(h, "l1");
    l1->setStyleSheet(QStringLiteral("color:#b00000;font-weight:bold"));
    l_operator = named<QLabel>(h, "l_operator");

    g1 = named<DataGrid>(h, "g1");
    // The grid shows the same data set the form is bound to. Moving to another row therefore moves
    // the form as well, without any code to carry the values over.
    g1->setDataSet(headerQuery());
    g1->setReadOnly(true);
    g1->setColumns({GridColumn::text(QStringLiteral("生产日期"), 90), GridColumn::text(QStringLiteral("生产项目"), 180)});
    g1->setMinimumWidth(300);

    auto *form = new QGridLayout;
    layOutForm(form, h,
               {{{QStringLiteral("生产编号："), w1}, {QStringLiteral("生产日期："), w9}, {QStringLiteral("生产项目："), w20}},
                {{QStringLiteral("生产部门:"), w2}, {QStringLiteral("生产仓库:"), w19}, {QStringLiteral("品名编号："), w4}},
                {{QStringLiteral("产品名称："), w5, SB1}, {QStringLiteral("商品类别:"), w10}, {QStringLiteral("单位："), w7}},
                {{QStringLiteral("成品类别："), w8}, {QStringLiteral("产出数量:"), w6}, {QStringLiteral("人工成本:"), w11}},
                {{QStringLiteral("其它成本:"), w12}, {QStringLiteral("基本成本:"), materialCostBox},
                 {QStringLiteral("成本总计:"), totalCostBox}},
                {{QStringLiteral("单件单价:"), unitCostBox}, {QStringLiteral("备    注："), w13, nullptr, 2}},
                {{QStringLiteral("录入人员:"), l_operator}, {QString(), l1}}});
    // The form has seven rows, 0 to 6, and the last holds only two entries, so the two buttons fit
    // to the right of them.
    form->addWidget(bRefresh, 6, 4);
    form->addWidget(b0, 6, 5);
    auto *row = new QHBoxLayout;
    row->addWidget(g1, 0);
    row->addLayout(form, 1);
    headerLayout->addLayout(row);
    layOutEntry(QStringLiteral("成本均价"));

    connect(SB1, &QPushButton::clicked, this, [this] { SB1Click(); });
    connect(b0, &QPushButton::clicked, this, [this] { close(); });
    connect(bRefresh, &QPushButton::clicked, this, [this] { refreshClick(); });
    // showProduct itself sets fields and so causes this signal again, but never for 产品号, and the
    // name test keeps it from calling itself without end.
    connect(headerQuery(), &DataSet::fieldChanged, this, [this](const QString &f) {
        if (f.compare(QStringLiteral("产品号"), Qt::CaseInsensitive) == 0)
            showProduct();
    });
    // Both signals are needed: a move to another order changes the labels, while starting or
    // ending an edit changes the buttons without any move.
    connect(headerQuery(), &DataSet::afterScroll, this, [this] { showState(); });
    connect(headerQuery(), &DataSet::stateChanged, this, [this] { showState(); });
}

ProductionOrderScreen::~ProductionOrderScreen() = default;

// A window can be shown many times, for instance after being hidden, and loading on each show
// would lose the chosen order. The flag is cleared before the loading starts, so a failed load is
// not repeated by the next show. With gOpenByNo at 10 the list is not loaded here.
void ProductionOrderScreen::showEvent(QShowEvent *e)
{
    MaterialLinesScreen::showEvent(e);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    if (DM() && session().gOpenByNo != 10)
        loadOrders(QString(), false);
}

// Replaces the whole list, so callers first make sure no edit is open. The left joins keep an
// order whose product or category row is missing, with empty details. The same joins stand in
// showProduct; change them together, or a newly chosen product would show other details than a
// reloaded one.
void ProductionOrderScreen::loadOrders(const QString &project, bool newestFirst)
{
    DataSet *h = headerQuery();
    try {
        h->close();
        h->setSql(QStringLiteral("select m.*,p.品名 as 品名,p.类别 as 类别,p.单位 as 单位,c.类别名字 as 成品类别 "
                                 "from 生产管理主表 m left join 商品资料 p on p.商品编号=m.产品号 "
                                 "left join 公共数据表 c on c.类别=11 and c.排列编号=p.报价类别 "
                                 "where m.生产项目 like :a escape '!' order by ") +
                  (newestFirst ? QStringLiteral("m.生产日期 desc,m.流水号 desc") : QStringLiteral("m.流水号")));
        h->clearParams();
        // The search text is bound and not built into the statement. The escape sign '!' in the
        // statement has to match the one containsPattern uses.
        h->setParam(QStringLiteral("a"), containsPattern(project.trimmed()));
        h->open();
        // The cursor goes to the most recent end in either order: the first row when sorted
        // downwards, the last when sorted upwards by 流水号.
        newestFirst ? h->first() : h->last();
    } catch (const std::exception &ex) {
        say(errorMessage(ex));
    }
    // Also runs after a failed load, so that number, labels and buttons follow the data set as it
    // is now and do not keep the previous order's state.
    numberChanged();
    showState();
}

// Ignored while editing, because loading closes the header set and with it the order being edited.
void ProductionOrderScreen::SearchButtonClick()
{
    if (!isEditing())
        loadOrders(SearchBox->text(), false);
}

// Loads with an empty project, whatever the search box contains, and puts the latest production
// date on top.
void ProductionOrderScreen::refreshClick()
{
    if (!isEditing())
        loadOrders(QString(), true);
}

// Sets everything anew on each call and starts both texts empty, so an empty list or a failed
// query blanks the labels instead of leaving those of the order shown before.
void ProductionOrderScreen::showState()
{
    const bool editing = isEditing();
    g1->setEnabled(!editing);
    SB1->setEnabled(editing);
    bRefresh->setEnabled(!editing);
    DataSet *h = headerQuery();
    QString who;
    QString state;
    if (DM() && h->isOpen() && !h->isEmpty()) {
        try {
            Db &main = DM()->main();
            // The header stores only the operator's number; the name is looked up for display.
            who = main.scalar(QStringLiteral("select 操作员 from 操作员 where 编号=:a"),
                              {{QStringLiteral("a"), h->value(QStringLiteral("录入人员")).toInt()}})
                      .toString();
            const QString no = currentNumber();
            // A single row with 审核=0 is enough to show the order as not audited; with a count of 0
            // it shows as audited. In edit state 1 the label stays empty.
            if (!no.isEmpty() && editState() != 1)
                state = main.scalar(QStringLiteral("select count(*) from 财_审核 where 单号=:a and 审核=0"),
                                    {{QStringLiteral("a"), no}})
                                    .toInt() > 0
                            ? QStringLiteral("本单未审核")
                            : QStringLiteral("本单已审核");
        } catch (const std::exception &) {
        }
    }
    l_operator->setText(who);
    l1->setText(state);
}

// Does nothing outside editing, since it writes into the header. The details are read completely
// before the first field is set, so a failed query leaves the old ones untouched.
void ProductionOrderScreen::showProduct()
{
    DataSet *h = headerQuery();
    if (!h->isEditing() || !DM())
        return;
    DbRows r;
    try {
        r = DM()->main().select(QStringLiteral("select p.品名 as 品名,p.类别 as 类别,p.单位 as 单位,c.类别名字 as 成品类别 "
                                               "from 商品资料 p left join 公共数据表 c on c.类别=11 and "
                                               "c.排列编号=p.报价类别 where p.商品编号=:a"),
                                {{QStringLiteral("a"), h->value(QStringLiteral("产品号")).toInt()}});
    } catch (const std::exception &ex) {
        say(errorMessage(ex));
        return;
    }
    // An unknown product number clears all four fields instead of keeping the previous product's.
    // With 品名 empty, the check on w5 in validate then asks for a product.
    for (const char *c : {"品名", "类别", "单位", "成品类别"})
        h->setValue(QString::fromUtf8(c), r.isEmpty() ? QVariant() : r.value(0, QString::fromUtf8(c)));
}

// Only the product number matters to the form here: once the lookup changes 产品号, the fieldChanged
// handler brings in the name, category and unit.
void ProductionOrderScreen::SB1Click()
{
    if (!isEditing())
        return;
    FormLookupTarget t(this);
    ShowLookup(33, t);
}

// The product, department, project and quantity stay open for the user, and validate insists on
// them. The two extra costs start at 0, which validate accepts.
void ProductionOrderScreen::fillDefaults(DataSet &h)
{
    const Session &s = session();
    h.setValue(QStringLiteral("生产日期"), s.gToday);
    h.setValue(QStringLiteral("生产仓"), s.gDefaultWarehouseId);
    h.setValue(QStringLiteral("录入人员"), s.gOperatorId);
    h.setValue(QStringLiteral("人工成本"), 0);
    h.setValue(QStringLiteral("其它成本"), 0);
    clearEntry();
    // Comes after 录入人员 is set, because showState reads that field to show the operator's name.
    showState();
    w2->setFocus();
}

// The costs are recalculated first, so that the test for a zero total judges the figures as
// entered now and not those of an earlier calculation.
bool ProductionOrderScreen::validate()
{
    DataSet *h = headerQuery();
    recomputeCosts();
    // Labour and other cost are tested one by one, not as a sum: -5 and 10 are refused although
    // they add up to 5. Either failure points at w11. The quantity must be above zero, so a
    // negative one is refused with the same message as zero.
    if (!passRequired({{w20, "请输入生产项目!"},
                       {h->value(QStringLiteral("生产部门")).toInt() == 0, "请选择生产部门!", w2},
                       {w5, "请选择产出产品!"},
                       {h->value(QStringLiteral("生产仓")).toInt() == 0, "请选择生产仓库!", w19},
                       {Money::fromVariant(h->value(QStringLiteral("生产数量"))) <= Money(), "产出数量不能为零!", w6},
                       {Money::fromVariant(h->value(QStringLiteral("人工成本"))).isNegative() ||
                            Money::fromVariant(h->value(QStringLiteral("其它成本"))).isNegative(),
                        "人工成本和其它成本不能小于零!", w11},
                       {totalCost().isZero(), "成本金额不能为零!", materialCostBox}},
                      [this](const QString &t) { say(t); }))
        return false;
    // The material lines come last, after the header has passed.
    return linesAcceptable();
}

// Everything is set before the post, while the header is still open for writing. In edit state 2
// the order takes the current date and operator, so 录入人员 then names whoever saved it last and not
// who first entered it.
void ProductionOrderScreen::computeTotals(DataSet &h, DataSet &)
{
    writeCosts(h);
    if (editState() == 2) {
        h.setValue(QStringLiteral("输入日期"), session().gToday);
        h.setValue(QStringLiteral("录入人员"), session().gOperatorId);
    }
    if (h.isEditing())
        h.post();
}

// Uses the project shown in w20, which validate requires, so an order for project A gives the note
// 生产单-A.
QString ProductionOrderScreen::auditNote() const { return QStringLiteral("生产单-") + w20->text(); }

// Like the other actions on a stored order, this waits until editing has ended, so the widgets
// read below show the order as loaded.
void ProductionOrderScreen::PrintButtonClick()
{
    if (isEditing() || !Mainfrm())
        return;
    if (headerQuery()->isEmpty()) {
        MainWindow::CheckEmpty(headerQuery());
        return;
    }
    const Session &s = session();
    // The template gets the header set with all orders loaded in the list, while the named values
    // belong to the current order only. 报价类别 is filled from w8, the box bound to 成品类别. The closing
    // false stands where other screens pass the state of DesignBox, which is hidden here and
    // cannot be ticked.
    Mainfrm()->printTemplate(QStringLiteral("生产流水单"),
                             {{lineQuery(), QStringLiteral("生产管理用料")}, {headerQuery(), QStringLiteral("生产管理记录")}},
                             {{QStringLiteral("生产单号"), w1->text()},
                              {QStringLiteral("生产项目"), w20->text()},
                              {QStringLiteral("生产部门"), w2->currentText()},
                              {QStringLiteral("生产日期"), w9->text()},
                              {QStringLiteral("生产商品"), w5->text()},
                              {QStringLiteral("商品单位"), w7->text()},
                              {QStringLiteral("商品类别"), w10->text()},
                              {QStringLiteral("报价类别"), w8->text()},
                              {QStringLiteral("生产仓库"), w19->currentText()},
                              {QStringLiteral("产出数量"), Money::fromVariant(headerQuery()->value(QStringLiteral("生产数量"))).toPlainString()},
                              {QStringLiteral("人工成本"), w11->text()},
                              {QStringLiteral("其它成本"), w12->text()},
                              {QStringLiteral("基本成本"), materialCostBox->text()},
                              {QStringLiteral("成本总计"), totalCostBox->text()},
                              {QStringLiteral("单件成本"), unitCostBox->text()},
                              {QStringLiteral("单据标题"), s.gCompanyName + QStringLiteral("生产记录单")}},
                             false);
}

}  // namespace tavk

#include "moc_production_order_screen.cpp"
