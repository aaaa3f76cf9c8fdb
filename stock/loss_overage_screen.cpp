/*
 * The document screen for goods written off (报损) or found in excess (报溢). One field of the header,
 * 损溢类型, decides nearly everything here: the direction of the stock movements, the serial-number
 * mode and the wording of labels, questions and log texts. The user picks it in a2 on a new
 * document, the handler stores it in the header, and kind() reads it back for the other methods.
 * The base classes run the editing, saving and deleting and call the overrides here for defaults,
 * checks, totals, movements and texts.
 */
#include "stock/loss_overage_screen.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/services/movement_kinds.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavk {

// Describes the document to the base class: its tables, number prefix, rights and widget names. It
// is called while the base's constructor arguments are built, before this object exists, so it
// can't use any member of the screen.
DocumentSpec LossOverageScreen::makeSpec()
{
    // Designated initialisers must keep the order in which DocumentSpec declares its fields; a new
    // entry has to go in at its proper place.
    return {
        .formClass = formName<LossOverageScreen>(),
        .screenName = QStringLiteral("产品报溢报损"),
        .headerTable = QStringLiteral("产品报损溢主表"),
        .numberColumn = QStringLiteral("单号"),
        .prefix = QStringLiteral("M"),
        .lineTable = QStringLiteral("产品报损溢明细"),
        .lineMode = DocumentSpec::LineMode::ScratchCopy,
        .rightAdd = 73,
        .rightModify = 211,
        .rightDelete = 212,
        .hasSerials = true,
        .hasStock = true,
        .auditCode = kAuditCode,
        .templateName = QStringLiteral("产品报溢报损单"),
        .names = {.header = QStringLiteral("q1"),
                  .lines = QStringLiteral("q2"),
                  .addButton = QStringLiteral("b3"),
                  .modifyButton = QStringLiteral("b4"),
                  .deleteButton = QStringLiteral("b5"),
                  .printButton = QStringLiteral("b6"),
                  .priorButton = QStringLiteral("b1"),
                  .nextButton = QStringLiteral("b2"),
                  .searchBox = QStringLiteral("f1"),
                  .searchButton = QStringLiteral("RzToolButton2"),
                  .designBox = QStringLiteral("c2"),
                  .auditStamp = QStringLiteral("skpic"),
                  .lineGrid = QStringLiteral("G1"),
                  .entryPanel = QStringLiteral("P_1")},
    };
}

LossOverageScreen::LossOverageScreen(QWidget *parent)
    : StockDocumentScreen(makeSpec(),
                          {.quantityRefusal = QStringLiteral("请输入产品数量!"),
                           .duplicateRefusal = QStringLiteral("产品报损溢明细表中已有本商品，请更改数量!"),
                           .quickNewProductCode = 12,
                           .serialRight = 19},
                          parent)
{
    setWindowTitle(QStringLiteral("产品报损/报溢管理"));
    SearchBox->setPlaceholderText(QStringLiteral("单号或仓库名称"));
    // The data module may be absent, in which case the lookups get no dataset. The filter
    // functions call DM() when they run instead of keeping this pointer.
    DataModule *dm = DM();
    QWidget *h = headerArea;
    a1 = lookupCombo("a1", QStringLiteral("所属仓库"), dm ? dm->Q_Warehouse : nullptr, QStringLiteral("仓库编号"),
                     QStringLiteral("仓库名字"), [](int all) { DM()->FilterWarehouses(all); });
    a3 = lookupCombo("a3", QStringLiteral("所属部门"), dm ? dm->Q_Department : nullptr, QStringLiteral("编号"),
                     QStringLiteral("部门名称"), [](int all) { DM()->FilterDepartments(all); });
    a5 = lookupCombo("a5", QStringLiteral("经办员工"), dm ? dm->Q_Employee : nullptr, QStringLiteral("编号"),
                     QStringLiteral("名字"), [](int all) { DM()->FilterEmployees(all); });
    // Not bound to the header like the fields made with boundLine. The handler below writes the
    // choice to 损溢类型, and showKind brings the box back in line with the record. It starts with
    // nothing selected, so that no kind is taken by default.
    a2 = named<QComboBox>(h, "a2");
    a2->addItems({QStringLiteral("报损"), QStringLiteral("报溢")});
    a2->setCurrentIndex(-1);
    a4 = boundLine("a4", QStringLiteral("备注"));
    a6 = boundLine("a6", QStringLiteral("单号"), true);
    a7 = boundDate("a7", QStringLiteral("业务日期"));
    a8 = boundLine("a8", QStringLiteral("流水号"), true);
    // A plain read-only box: the header stores the operator's number, and showOperator puts the
    // name here.
    a9 = named<QLineEdit>(h, "a9");
    a9->setReadOnly(true);
    b10 = named<QPushButton>(this, "b10", QStringLiteral("产品序列号录入"));

    auto *grid = new QGridLayout;
    // The caption of the warehouse changes with the kind, so it is a label of its own. layOutForm
    // gets an empty caption for a1, and the label is placed in that cell, row 1, column 0.
    warehouseLabel = named<QLabel>(h, "warehouseLabel", QStringLiteral("发生仓库:"));
    layOutForm(grid, h,
               {{{QStringLiteral("单号:"), a6}, {QStringLiteral("流水号:"), a8}, {QStringLiteral("业务类型:"), a2}},
                {{QString(), a1}, {QStringLiteral("业务日期:"), a7}, {QStringLiteral("所属部门:"), a3}},
                {{QStringLiteral("经办员工:"), a5}, {QStringLiteral("制单人员:"), a9}, {QStringLiteral("发生金额:"), m1}},
                {{QStringLiteral("备注:"), a4, nullptr, 3}}});
    grid->addWidget(warehouseLabel, 1, 0);
    headerLayout->addLayout(grid);
    addBarButton(b10, true);

    setLineColumns({GridColumn::text(QStringLiteral("商品编号"), QStringLiteral("商品编号"), 70),
                    GridColumn::text(QStringLiteral("商品类别"), QStringLiteral("商品类别"), 100),
                    GridColumn::text(QStringLiteral("商品名称"), QStringLiteral("商品名称"), 220),
                    GridColumn::number(QStringLiteral("数量"), QStringLiteral("数量"), QStringLiteral("0.##"), 80,
                                       FooterKind::Sum),
                    GridColumn::text(QStringLiteral("单位"), QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("商品价格"), QStringLiteral("0.00##"), 90),
                    GridColumn::number(QStringLiteral("小计"), QStringLiteral("小计"), QStringLiteral("0.00"), 100,
                                       FooterKind::Sum)},
                   {QStringLiteral("数量"), QStringLiteral("商品价格")});

    // The kind is chosen once, when the document is made.
    connect(a2, &QComboBox::activated, this, [this] {
        DataSet *q = headerQuery();
        // The choice is written in edit state 1 alone, with the header open for editing. In any
        // other state nothing is stored, and showKind sets the box back to the kind of the record.
        if (editState() == 1 && q->isEditing())
            q->setValue(QStringLiteral("损溢类型"), a2->currentText());
        showKind();
    });
    // Another header record means another kind and operator, and neither a2, the warehouse caption
    // nor a9 is bound to the data, so they are refreshed by hand.
    connect(headerQuery(), &DataSet::afterScroll, this, [this] {
        showKind();
        showOperator();
    });
    connect(b10, &QPushButton::clicked, this, [this] { serialClick(); });
}

LossOverageScreen::~LossOverageScreen() = default;

// Lines need the kind first: it decides where the goods go.
void LossOverageScreen::productBoxEdited()
{
    // Refused before any search runs.
    if (isEditing() && kind().isEmpty()) {
        // Emptying the box throws away the product text typed too early; the focus then goes to
        // the choice that is missing.
        say(QStringLiteral("请选择报损或报溢!"));
        E_tm->clear();
        a2->setFocus();
        return;
    }
    DocumentScreen::productBoxEdited();
}

// The kind as the header record holds it, not as a2 shows it. It is empty when the header is
// closed, has no record or has no kind yet. Blanks around it are cut off, because the callers
// compare it with 报损 and 报溢 exactly and build it into texts.
QString LossOverageScreen::kind() const
{
    const DataSet *q = headerQuery();
    if (!q->isOpen() || q->isEmpty())
        return QString();
    return q->value(QStringLiteral("损溢类型")).toString().trimmed();
}

// Brings a2 and the warehouse caption in line with the record. An empty kind isn't found in the
// list, which gives index -1 and so an empty box.
void LossOverageScreen::showKind()
{
    const QString k = kind();
    {
        const QSignalBlocker block(a2);
        a2->setCurrentIndex(a2->findText(k));
    }
    // In edit state 2 the kind is locked. The movements and the serial column are chosen by it, so
    // changing it under existing lines would turn their direction round.
    a2->setEnabled(editState() != 2);
    // With the kind 报溢 the caption reads "报溢仓库:", without one "发生仓库:".
    warehouseLabel->setText(k.isEmpty() ? QStringLiteral("发生仓库:") : k + QStringLiteral("仓库:"));
}

void LossOverageScreen::declareLineFields(DataSet &lines, bool editing)
{
    StockDocumentScreen::declareLineFields(lines, editing);
    // Repeated here so that a2 is locked or released again whenever the line fields are declared,
    // not just when the header moves to another record.
    showKind();
}

void LossOverageScreen::showOperator() { a9->setText(headerOperatorName()); }

// Starts a new document with today's date, the current operator and the default warehouse. The
// kind is set to empty on purpose and a2 gets the focus: it has to be picked before products can
// be entered. Department and employee get no default, so validate asks for them if they are left
// out.
void LossOverageScreen::fillDefaults(DataSet &h)
{
    const Session &s = session();
    h.setValue(QStringLiteral("业务日期"), s.gToday);
    h.setValue(QStringLiteral("操作员"), s.gOperatorId);
    h.setValue(QStringLiteral("所属仓库"), s.gDefaultWarehouseId);
    h.setValue(QStringLiteral("成本金额"), 0);
    h.setValue(QStringLiteral("损溢类型"), QString());
    showKind();
    showOperator();
    clearEntry();
    a2->setFocus();
}

bool LossOverageScreen::validate()
{
    DataSet *h = headerQuery();
    // Each condition is true when the value is missing. The numbers are compared with 0 because a
    // null reads as 0 too, so an untouched lookup counts as not chosen. Each entry also names its
    // message and the widget it belongs to.
    if (!passRequired({{h->value(QStringLiteral("所属仓库")).toInt() == 0, "请选择报损溢仓库~！!", a1},
                       {kind().isEmpty(), "报损报溢类型不能为空,请重新输入!", a2},
                       {h->value(QStringLiteral("所属部门")).toInt() == 0, "所属部门不能为空,请重新输入!", a3},
                       {h->value(QStringLiteral("经办员工")).toInt() == 0, "经办人员不能为空,请重新输入!", a5},
                       {isEmptyValue(h->value(QStringLiteral("业务日期"))), "业务日期不能为空,请重新输入!", a7},
                       {lineQuery()->isEmpty(), "请录入报损溢商品明细数据!", E_tm}},
                      [this](const QString &t) { say(t); }))
        return false;
    // Reached with at least one line present; the quantities of the lines are checked last.
    return linesHaveQuantities();
}

QString LossOverageScreen::confirmSaveText(bool adding, const QString &no) const
{
    // For a loss numbered M1 the question reads "是否新增报损单-M1" for a new document and "是否修改报损单-单号:
    // M1 ?" for a changed one.
    return adding ? QStringLiteral("是否新增") + kind() + QStringLiteral("单-") + no
                  : QStringLiteral("是否修改") + kind() + QStringLiteral("单-单号: ") + no + QStringLiteral(" ?");
}

QString LossOverageScreen::saveLogText(bool adding, const QString &no) const
{
    // The brackets are needed: "+" binds tighter than "?:", so without them a new document would
    // be logged as bare "新增", with neither kind nor number.
    return (adding ? QStringLiteral("新增") : QStringLiteral("修改")) + kind() + QStringLiteral("单-") + no;
}

QString LossOverageScreen::deleteLogText(const QString &no) const
{
    return QStringLiteral("删除") + kind() + QStringLiteral("单-") + no;
}

QString LossOverageScreen::savedText(bool adding, const QString &no) const
{
    return no + QStringLiteral(" ") + kind() + (adding ? QStringLiteral("单新增成功!") : QStringLiteral("单修改成功!"));
}

QString LossOverageScreen::auditNote() const { return kind() + QStringLiteral("单"); }

// The lines' dataset isn't needed here. Who::Id fits the 操作员 column, which holds the operator's
// number, as fillDefaults writes it.
void LossOverageScreen::computeTotals(DataSet &h, DataSet &) { finishTotals(h, QStringLiteral("成本金额"), QStringLiteral("操作员"), Who::Id); }

// Makes one stock movement per document line. Quantity in comes before quantity out, and one of
// the two is an empty Money: 3 pieces of an overage give in 3 and out nothing, 3 pieces of a loss
// give in nothing and out 3. Anything but 报损 is treated as an overage, so the kind must be set by
// now; validate refuses an empty one.
QVector<StockMovement> LossOverageScreen::movements(Db &main, const QString &no)
{
    const DataSet *h = headerQuery();
    DataSet *l = lineQuery();
    const bool loss = kind() == QStringLiteral("报损");
    const int warehouse = h->value(QStringLiteral("所属仓库")).toInt();
    const QVariant date = h->value(QStringLiteral("业务日期"));
    // The columns are looked up once, before the loop, and the rows are then read by number.
    const int pi = l->fieldIndex(QStringLiteral("商品编号")), ci = l->fieldIndex(QStringLiteral("商品价格"));
    QVector<StockMovement> out;
    for (int r = 0; r < l->recordCount(); ++r) {
        // The quantity comes from lineMainQuantity and not straight from the 数量 column, since a
        // line may be entered in another unit than the main one.
        const Money qty = lineMainQuantity(main, r);
        out.append({no, l->valueAt(r, pi).toInt(), warehouse, date, loss ? Money() : qty, loss ? qty : Money(),
                    loss ? movement::loss() : movement::overage(), Money::fromVariant(l->valueAt(r, ci))});
    }
    return out;
}

// The first number is the count of lines, the second the summed quantity. A loss with 3 lines
// starts the bar with "【仓库报损】【商品种类 】3".
QPair<QString, QString> LossOverageScreen::statusPanes(int lines, const Money &quantity) const
{
    const QString k = kind();
    return {QStringLiteral("【仓库") + k + QStringLiteral("】【商品种类 】") + QString::number(lines),
            QStringLiteral("       【") + k + QStringLiteral("商品总数量 】") + quantity.toPlainString()};
}

// Mode 4 stands for a loss and 5 for an overage; 0 is returned while no kind is set. The numbers
// have to agree with serialColumn, which makes the same distinction.
int LossOverageScreen::serialMode() const
{
    const QString k = kind();
    return k == QStringLiteral("报损") ? 4 : k == QStringLiteral("报溢") ? 5 : 0;
}

QString LossOverageScreen::serialColumn() const
{
    // A loss takes serials out (as a sale does), an overage brings them in.
    return kind() == QStringLiteral("报损") ? QStringLiteral("销售单号") : QStringLiteral("采购单号");
}

void LossOverageScreen::PrintButtonClick()
{
    // Nothing is printed while the document is being edited, when it has no number or when there
    // is no main window. The right is checked after that, so these cases end before HasRight is
    // asked.
    if (isEditing() || currentNumber().isEmpty() || !Mainfrm())
        return;
    if (!LoginDialog::HasRight(213))
        return;
    const DataSet *h = headerQuery();
    const Session &s = session();
    const QString k = kind();
    // The dataset name and the field names are what the print template refers to, so renaming one
    // here means changing the template as well. Warehouse, department and employee are taken from
    // the boxes because the header holds their numbers, not their names. The title joins company,
    // 商品, kind and 单, so a loss ends in "商品报损单".
    Mainfrm()->printTemplate(QStringLiteral("产品报溢报损单"), {{lineQuery(), QStringLiteral("产品报溢报损明细")}},
                             {{QStringLiteral("单据类型"), k},
                              {QStringLiteral("所属仓库"), a1->currentText()},
                              {QStringLiteral("业务日期"), a7->text()},
                              {QStringLiteral("所属部门"), a3->currentText()},
                              {QStringLiteral("经办人员"), a5->currentText()},
                              {QStringLiteral("业务单号"), currentNumber()},
                              {QStringLiteral("单据流水号"), h->value(QStringLiteral("流水号")).toString()},
                              {QStringLiteral("业务备注"), h->value(QStringLiteral("备注")).toString()},
                              {QStringLiteral("总金额"), linesTotal().toPlainString()},
                              {QStringLiteral("制单人员"), a9->text()},
                              {QStringLiteral("单据标题"), s.gCompanyName + QStringLiteral("商品") + k + QStringLiteral("单")}},
                             DesignBox->isChecked());
}

}  // namespace tavk

#include "moc_loss_overage_screen.cpp"
