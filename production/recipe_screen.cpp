/*
 * Lets the user keep recipes, on top of the line handling in MaterialLinesScreen. The recipe list
 * and the header boxes share the dataset of headerQuery(), so moving in the list changes the
 * recipe in the form. A change of 商品编号 sets off showProduct, which fetches name, unit and
 * category, and showPicture. During an edit the list and the search are blocked, because both
 * would move or reload that dataset. validate refuses a recipe that leads back to its own product,
 * and computeTotals puts the costs into the header and posts it.
 */
#include "production/recipe_screen.h"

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
#include "production/recipe_rules.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tavk {

// Static, because the base class constructor takes the result before this object exists.
DocumentSpec RecipeScreen::makeSpec()
{
    return {
        .formClass = formName<RecipeScreen>(),
        .screenName = QStringLiteral("配方管理"),
        .headerTable = QStringLiteral("成品配方"),
        .numberColumn = QStringLiteral("配方编号"),
        .prefix = QStringLiteral("PF"),
        .lineTable = QStringLiteral("成品配方明细"),
        .lineNumberColumn = QStringLiteral("配方编号"),
        .lineMode = DocumentSpec::LineMode::ScratchCopy,
        .auditGuard = false,
        // Any workstation's recipes may be changed and deleted, and a
        // delete goes without a log line or a box.
        .branchGuard = false,
        .quietDelete = true,
        .templateName = QStringLiteral("产品配方表"),
        .texts = {.confirmAdd = QStringLiteral("是否新增配方单-%1"),
                  .confirmModify = QStringLiteral("是否修改成品配方-%1"),
                  .logAdd = QStringLiteral("新增配方单-%1"),
                  .logModify = QStringLiteral("修改成品配方-%1"),
                  .savedAdd = QStringLiteral("配方单据新增成功!"),
                  .savedModify = QStringLiteral("成品配方修改成功!")},
        .names = {.searchBox = QStringLiteral("F1"), .lineGrid = QStringLiteral("G_1"),
                  .entryPanel = QStringLiteral("P_1")},
    };
}

// The order matters: header boxes are made and bound before the layout places them, and
// setEditingLook comes last because it uses g1 and SB1.
RecipeScreen::RecipeScreen(QWidget *parent)
    : MaterialLinesScreen(makeSpec(),
                          {.noMaterial = QStringLiteral("请选择配方物料!"),
                           .entryPriceColumn = QStringLiteral("进价"),
                           .batchColumn = QStringLiteral("配制数量"),
                           .storedWithLoss = QStringLiteral("实际数量"),
                           .unitCostNeedsMaterials = false,
                           .materialBox = "a8",
                           .totalBox = "m1",
                           .unitBox = "M2"},
                          parent)
{
    setWindowTitle(QStringLiteral("产品配方管理"));
    // Recipes are listed beside the form, not stepped through; they carry
    // no audit state and are printed without the designer.
    for (QWidget *w : {static_cast<QWidget *>(PriorButton), static_cast<QWidget *>(NextButton),
                       static_cast<QWidget *>(AuditStamp), static_cast<QWidget *>(SettledStamp),
                       static_cast<QWidget *>(DesignBox)})
        w->hide();
    SearchBox->setPlaceholderText(QStringLiteral("按成品名称或配方名称查询"));
    SearchButton->setText(QStringLiteral("查询"));
    // Return takes the same way as the button, so the block during an edit holds for both.
    connect(SearchBox, &QLineEdit::returnPressed, this, [this] { SearchButtonClick(); });

    QWidget *h = headerArea;
    // Makes a header box and binds it to its field; readOnly goes to the box and to the binding
    // alike.
    auto line = [&](const char *name, const char *field, bool readOnly) {
        QLineEdit *e = readOnly ? namedReadOnly(h, name) : named<QLineEdit>(h, name);
        bindLineEdit(m_headerSource, e, QString::fromUtf8(field), readOnly);
        return e;
    };
    a1 = line("a1", "配方编号", true);
    a13 = line("a13", "配方名称", false);
    a5 = line("a5", "商品编号", true);
    // 品名, like 单位 and 类别 below, belongs to 商品资料: loadRecipes joins it in, and showProduct fills it
    // during an edit.
    a6 = line("a6", "品名", true);
    a6->setPlaceholderText(QStringLiteral("选择产品库关联商品"));
    a4 = line("a4", "单位", true);
    a12 = line("a12", "类别", true);
    a3 = line("a3", "配制数量", false);
    a7 = line("a7", "工人成本", false);
    a9 = line("a9", "其它成本", false);
    a17 = line("a17", "商品图号", false);
    a10 = line("a10", "备注", false);
    a2 = namedDate(h, "a2");
    bindDateEdit(m_headerSource, a2, QStringLiteral("输入日期"));
    // The date is not typed: computeTotals sets it to today when a recipe is changed.
    a2->setReadOnly(true);
    c1 = named<QCheckBox>(h, "c1", QStringLiteral("停用"));
    bindCheckBox(m_headerSource, c1, QStringLiteral("停用"));
    SB1 = namedButton(h, "SB1", QStringLiteral("..."));
    SB1->setMaximumWidth(28);
    b0 = namedButton(h, "b0", QStringLiteral("退出"));

    g1 = named<DataGrid>(h, "g1");
    // The same dataset the boxes are bound to, so the row selected here is the recipe in the form.
    g1->setDataSet(headerQuery());
    g1->setReadOnly(true);
    g1->setColumns({GridColumn::text(QStringLiteral("配方名称"), 140), GridColumn::text(QStringLiteral("品名"), 120),
                    GridColumn::number(QStringLiteral("配制数量"), QStringLiteral("生产数量"), QStringLiteral("0.##"), 70),
                    GridColumn::number(QStringLiteral("成本总计"), QStringLiteral("0.00"), 90)});
    g1->setMinimumWidth(430);

    auto *form = new QGridLayout;
    layOutForm(form, h,
               {{{QStringLiteral("配方编号："), a1}, {QStringLiteral("输入日期："), a2}},
                {{QStringLiteral("成品或配方名称:"), a13, nullptr, 2}},
                {{QStringLiteral("品名编号："), a5}, {QStringLiteral("成品名称："), a6, SB1}},
                {{QStringLiteral("单位："), a4}, {QStringLiteral("商品类别:"), a12}},
                {{QStringLiteral("生产数量:"), a3}, {QStringLiteral("产品图号："), a17}},
                {{QStringLiteral("人工成本:"), a7}, {QStringLiteral("其它成本:"), a9}},
                {{QStringLiteral("基本成本:"), materialCostBox}, {QStringLiteral("成本总计:"), totalCostBox}},
                {{QStringLiteral("单件单价:"), unitCostBox}, {QStringLiteral("备    注："), a10}}});
    form->addWidget(c1, 8, 1);
    form->addWidget(b0, 8, 3);
    pic = new PictureBox(h);
    pic->setObjectName(QStringLiteral("pic"));
    pic->setFixedSize(150, 150);
    pic->setFrameShape(QFrame::StyledPanel);
    // Kept as a member because PrintButtonClick prints from it as well; this screen owns it.
    q_picture = new DataSet(this);
    q_picture->setObjectName(QStringLiteral("q_picture"));
    auto *row = new QHBoxLayout;
    row->addWidget(g1, 0);
    row->addLayout(form, 1);
    row->addWidget(pic, 0, Qt::AlignTop);
    headerLayout->addLayout(row);
    layOutEntry(QStringLiteral("最新进价"));

    connect(SB1, &QPushButton::clicked, this, [this] { SB1Click(); });
    connect(b0, &QPushButton::clicked, this, [this] { close(); });
    // Reacts to 商品编号 alone, so the values showProduct writes to 品名, 单位 and 类别 do not start it
    // again.
    connect(headerQuery(), &DataSet::fieldChanged, this, [this](const QString &f) {
        if (f.compare(QStringLiteral("商品编号"), Qt::CaseInsensitive) == 0) {
            showProduct();
            showPicture();
        }
    });
    // The picture has to follow both a move within the list and a newly opened query.
    connect(headerQuery(), &DataSet::afterScroll, this, [this] { showPicture(); });
    connect(headerQuery(), &DataSet::afterOpen, this, [this] { showPicture(); });
    connect(headerQuery(), &DataSet::stateChanged, this, [this] { setEditingLook(); });
    setEditingLook();
}

RecipeScreen::~RecipeScreen() = default;

// The list is loaded on the first show only, so hiding and showing the form again keeps the search
// result and the current recipe.
void RecipeScreen::showEvent(QShowEvent *e)
{
    MaterialLinesScreen::showEvent(e);
    if (!m_firstShow)
        return;
    // Cleared even if the load below is skipped, so a later show does not make up for it.
    m_firstShow = false;
    if (DM() && session().gOpenByNo != 10)
        loadRecipes(QString());
}

// Reopens the header dataset with the recipes that match. The left join keeps a recipe whose
// product no longer exists; it can then be found by 配方名称 alone. An error is shown and goes no
// further.
void RecipeScreen::loadRecipes(const QString &text)
{
    DataSet *h = headerQuery();
    try {
        h->close();
        // The escape character '!' has to agree with the one containsPattern uses, or a % or _
        // typed by the user would act as a wildcard.
        h->setSql(QStringLiteral("select m.*,p.品名 as 品名,p.单位 as 单位,p.类别 as 类别 from 成品配方 m "
                                 "left join 商品资料 p on p.商品编号=m.商品编号 where m.配方名称 like :a escape '!' "
                                 "or p.品名 like :a escape '!' order by m.流水号"));
        h->clearParams();
        h->setParam(QStringLiteral("a"), containsPattern(text.trimmed()));
        h->open();
        // Rows are sorted by 流水号, so the form starts on the recipe with the highest one, the order
        // by which activeRecipe finds the latest.
        h->last();
    } catch (const std::exception &ex) {
        say(errorMessage(ex));
    }
    // Also runs after a failed load, when the header may have been left closed.
    numberChanged();
}

// Does nothing during an edit, because loadRecipes closes the very dataset that is being edited.
void RecipeScreen::SearchButtonClick()
{
    if (!isEditing())
        loadRecipes(SearchBox->text());
}

// The list is locked during an edit because choosing another row would move the header away from
// the recipe being changed; the product lookup works the other way round, since it writes into the
// header.
void RecipeScreen::setEditingLook()
{
    const bool editing = isEditing();
    g1->setEnabled(!editing);
    SB1->setEnabled(editing);
}

// The finished product's picture follows the recipe shown and the product
// chosen while editing; none, or a row without a picture, empties the box.
void RecipeScreen::showPicture()
{
    if (!DM() || !pic)
        return;
    const DataSet *h = headerQuery();
    // Without a recipe the product is 0 and the query still runs, so q_picture does not hold on to
    // the former recipe's row for printing.
    const int product = h->isOpen() && !h->isEmpty() ? h->value(QStringLiteral("商品编号")).toInt() : 0;
    try {
        // A product may have several pictures; the one with the lowest 编号 is shown.
        DM()->OpenSQL(q_picture,
                      QStringLiteral("select pic from 图片库 where 类别='商品' and 图片编号=:a order by 编号 limit 1"),
                      {{QStringLiteral("a"), product}});
    } catch (const std::exception &ex) {
        say(errorMessage(ex));
        return;
    }
    pic->showImage(q_picture->isEmpty() ? QImage()
                                        : OwnerPicture::imageFromStored(q_picture->value(QStringLiteral("pic")).toByteArray()));
}

// Fills in what belongs to the product number just set. Outside an edit it returns at once, since
// the joined columns already hold these values for a saved recipe.
void RecipeScreen::showProduct()
{
    DataSet *h = headerQuery();
    if (!h->isEditing() || !DM())
        return;
    DbRows r;
    try {
        r = DM()->main().select(QStringLiteral("select 品名,单位,类别 from 商品资料 where 商品编号=:a"),
                                {{QStringLiteral("a"), h->value(QStringLiteral("商品编号")).toInt()}});
    } catch (const std::exception &ex) {
        say(errorMessage(ex));
        return;
    }
    // A number without a product clears all three, so the former product's name, unit and category
    // do not stay beside it.
    for (const char *c : {"品名", "单位", "类别"})
        h->setValue(QString::fromUtf8(c), r.isEmpty() ? QVariant() : r.value(0, QString::fromUtf8(c)));
    // With the product known, the batch quantity is the next thing to enter.
    if (!r.isEmpty())
        a3->setFocus();
}

// Asks for the edit state although the button is disabled outside an edit, because the method is
// public and can be called without it.
void RecipeScreen::SB1Click()
{
    if (!isEditing())
        return;
    FormLookupTarget t(this);
    ShowLookup(27, t);
}

// Gives a new recipe its starting values. 配制数量 gets none, so validate insists on one being
// entered.
void RecipeScreen::fillDefaults(DataSet &h)
{
    h.setValue(QStringLiteral("工人成本"), 0);
    h.setValue(QStringLiteral("其它成本"), 0);
    // Has to be 0 and not null: activeRecipe asks for 停用=0, which null does not meet, and budgets
    // would pass the recipe over.
    h.setValue(QStringLiteral("停用"), 0);
    clearEntry();
    setEditingLook();
    a6->setFocus();
}

// Goes from cheap checks to the one that queries the database. Each refusal gives a message and
// returns false.
bool RecipeScreen::validate()
{
    DataSet *h = headerQuery();
    // Comes first so that totalCost(), tested below, reflects the amounts as they now stand.
    recomputeCosts();
    // Must be above zero, as a budget divides by it: BudgetWalk refuses a recipe whose batch is
    // zero or less.
    const Money batch = Money::fromVariant(h->value(QStringLiteral("配制数量")));
    if (!passRequired({{a13, "请描述你的配方说明!"},
                       {h->value(QStringLiteral("商品编号")).toInt() == 0, "请选择配的产品名称!", a6},
                       {batch <= Money(), "配制产品的数量不能为空!", a3},
                       {Money::fromVariant(h->value(QStringLiteral("工人成本"))).isNegative() ||
                            Money::fromVariant(h->value(QStringLiteral("其它成本"))).isNegative(),
                        "人工成本和其它成本不能小于零!", a7},
                       {totalCost().isZero(), "成本金额不能为零!", a7}},
                      [this](const QString &t) { say(t); }))
        return false;
    if (!linesAcceptable())
        return false;
    // A recipe that needs its own product can never be made, and the
    // budget would walk it for ever.
    QVector<int> materials;
    // The materials come from the lines on screen and not from the saved ones, so a cycle is found
    // before it is stored.
    DataSet *l = lineQuery();
    const int mi = l->fieldIndex(QStringLiteral("商品编号"));
    for (int r = 0; r < l->recordCount(); ++r)
        materials << l->valueAt(r, mi).toInt();
    QString cycle;
    try {
        // When a saved recipe is changed (state 2), its stored lines are left out, since those on
        // screen replace them; otherwise a material just removed could still count as a cycle. A
        // new recipe leaves nothing out. For product 5 with material 9, whose own recipe uses 5,
        // the chain runs 5, 9, 5.
        cycle = recipeCycle(DM()->main(), h->value(QStringLiteral("商品编号")).toInt(), materials,
                            editState() == 2 ? currentNumber() : QString());
    } catch (const std::exception &ex) {
        // If the check cannot be carried out the recipe is refused, not let through unchecked.
        say(errorMessage(ex));
        return false;
    }
    if (!cycle.isEmpty()) {
        say(QStringLiteral("配方不能用到成品本身(%1),请修改配方物料!").arg(cycle));
        E_tm->setFocus();
        return false;
    }
    return true;
}

// Completes the header with its costs. 基本成本 is written here in addition to what writeCosts sets.
void RecipeScreen::computeTotals(DataSet &h, DataSet &)
{
    writeCosts(h);
    h.setValue(QStringLiteral("基本成本"), materialCost().toVariant());
    // A changed recipe takes today's date, so for it 输入日期 tells when it was last changed, not when
    // it was first entered.
    if (editState() == 2)
        h.setValue(QStringLiteral("输入日期"), session().gToday);
    // Posting comes last because the values above have to be in the record before it is posted.
    if (h.isEditing())
        h.post();
}

// Prints the recipe shown. It refuses during an edit, so values not yet saved do not get onto
// paper, and without a number, when there is no recipe to print.
void RecipeScreen::PrintButtonClick()
{
    if (isEditing() || currentNumber().isEmpty() || !Mainfrm())
        return;
    const DataSet *h = headerQuery();
    const Session &s = session();
    // The names on the left are those the template knows, and some differ from the fields: 工人成本
    // goes out as 人工成本 and 商品图号 as 产品图号. Most values are the texts of the boxes, so the paper
    // shows what the form shows; the batch quantity is taken from the dataset.
    Mainfrm()->printTemplate(QStringLiteral("产品配方表"),
                             {{lineQuery(), QStringLiteral("产品配方明细")}, {q_picture, QStringLiteral("产品图像")}},
                             {{QStringLiteral("配方编号"), a1->text()},
                              {QStringLiteral("配方名称"), a13->text()},
                              {QStringLiteral("产品图号"), a17->text()},
                              {QStringLiteral("成品名称"), a6->text()},
                              {QStringLiteral("数量"), Money::fromVariant(h->value(QStringLiteral("配制数量"))).toPlainString()},
                              {QStringLiteral("单位"), a4->text()},
                              {QStringLiteral("人工成本"), a7->text()},
                              {QStringLiteral("基本成本"), materialCostBox->text()},
                              {QStringLiteral("总计成本"), totalCostBox->text()},
                              {QStringLiteral("单件成本"), unitCostBox->text()},
                              {QStringLiteral("其它成本"), a9->text()},
                              {QStringLiteral("备注"), a10->text()},
                              {QStringLiteral("单据标题"), s.gCompanyName + QStringLiteral("成品配方单")}},
                             false);
}

}  // namespace tavk

#include "moc_recipe_screen.cpp"
