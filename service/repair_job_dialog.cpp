/*
 * Runs the repair job form: it fills the boxes from a saved or proposed job, reads them back into
 * a RepairJob and hands that to RepairJobBook, which does the writing. Session globals carry the
 * mode in and change with each save, while m_job holds the job as last loaded or stored, including
 * the values that have no box. The parts bill is edited apart from the job, in the in-memory
 * dataset q2, and reaches the database when its own confirm button is pressed. An open parts entry
 * blocks closing, and m_loading silences the handlers that would query while boxes are being
 * filled.
 */
#include "service/repair_job_dialog.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "platform/form_kit.h"
#include "core/screens/master_record_screen.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/dialog_parent.h"
#include "platform/more_rows.h"
#include "platform/number_format.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavk {

namespace {

// Two fixed decimals, so 12.5 shows as "12.50". The amount boxes are filled through this and read
// back with repairAmountOf.
QString repairMoneyText(const Money &m) { return formatNumber(m, QStringLiteral("0.00")); }

QTimeEdit *repairTimeBox(QWidget *parent, const char *name)
{
    auto *t = named<QTimeEdit>(parent, name);
    t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return t;
}

// Joins a date box and a time box. An invalid date gives a null QDateTime whatever the time box
// says, and an invalid time counts as midnight, so 3 May without a time becomes 3 May 00:00.
QDateTime repairBoxesDateTime(const QDateEdit *d, const QTimeEdit *t)
{
    if (!d->date().isValid())
        return {};
    return QDateTime(d->date(), t->time().isValid() ? t->time() : QTime(0, 0));
}

// An amount box: empty counts as 0, anything else must be an amount.
std::optional<Money> repairAmountOf(const QLineEdit *box)
{
    const QString text = box->text().trimmed();
    if (text.isEmpty())
        return Money();
    return parseAmount(text);
}

}  // namespace

// Builds the boxes and connects them, but loads no job: open hands over the job number after
// construction, and FormShow does the loading on the first show.
RepairJobDialog::RepairJobDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Zservicechangefrm"));
    setWindowTitle(QStringLiteral("维修资料输入"));
    setModal(true);

    // q2 is the working copy of the parts lines and has no query behind it. The grid, the totals,
    // stagedLines and the settlement print work from it, so it must hold either the saved lines or
    // the entry being typed.
    q2 = named<DataSet>(this, "q2");
    q2->setMode(DataSet::Unconnected);
    for (const char *f : {"单号", "品名", "规格", "单位", "商品备注"})
        q2->addField(QString::fromUtf8(f), FieldType::String);
    q2->addField(QStringLiteral("商品编号"), FieldType::Integer);
    q2->addField(QStringLiteral("单位编号"), FieldType::Integer);
    // 商品小计 is a stored field, not a computed one. Code that appends a row must set it to quantity
    // times price, because partsTotal and the grid footer add up this column.
    for (const char *f : {"数量", "商品价格", "商品小计", "进价"})
        q2->addField(QString::fromUtf8(f), FieldType::Money);
    qCus = named<DataSet>(this, "qCus");

    auto *root = new QVBoxLayout(this);
    L_status = named<QLabel>(this, "L_status");
    root->addWidget(L_status);
    auto *body = new QHBoxLayout;
    auto *left = named<QWidget>(this, "Panel1");
    auto *right = named<QWidget>(this, "Panel2");
    buildJobArea(left);
    buildPartsArea(right);
    body->addWidget(left, 3);
    body->addWidget(right, 2);
    root->addLayout(body, 1);

    auto *buttons = new QHBoxLayout;
    B_print1 = namedButton(this, "B_print1", QStringLiteral("打印报障派单"));
    B_print2 = namedButton(this, "B_print2", QStringLiteral("打印送修回执"));
    B_print3 = namedButton(this, "B_print3", QStringLiteral("打印结算资料"));
    B_save = namedButton(this, "B_save", QStringLiteral("确定输入"));
    B_cancel = namedButton(this, "B_cancel", QStringLiteral("取消退出"));
    for (QPushButton *b : {B_print1, B_print2, B_print3})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(B_save);
    buttons->addWidget(B_cancel);
    root->addLayout(buttons);

    connect(B_save, &QPushButton::clicked, this, [this] { runGuarded([this] { saveClick(); }); });
    // The button asks before leaving and then goes straight to done, so it makes the open-entry
    // check itself instead of passing through mayClose.
    connect(B_cancel, &QPushButton::clicked, this, [this] {
        if (m_partsState != PartsState::None) {
            MainWindow::ShowInfo(QStringLiteral("配件录入正在进行,请先保存或取消-维修配件录入!"));
            return;
        }
        if (MainWindow::AskDeclined(QStringLiteral("是否退出维护明细资料？")))
            return;
        done(QDialog::Rejected);
    });
    // The number passed to printSlip picks both the template and the title: 0 is the dispatch
    // slip, 1 the customer's receipt, 2 the settlement.
    connect(B_print1, &QPushButton::clicked, this, [this] { runGuarded([this] { printSlip(0); }); });
    connect(B_print2, &QPushButton::clicked, this, [this] { runGuarded([this] { printSlip(1); }); });
    connect(B_print3, &QPushButton::clicked, this, [this] { runGuarded([this] { printSlip(2); }); });
    resize(1240, 720);
}

RepairJobDialog::~RepairJobDialog()
{
    // The boxes go after the datasets: no signal may reach a half-gone dialog.
    for (QObject *o : findChildren<QObject *>())
        o->disconnect(this);
}

// Lays out the job half on one grid with fixed row numbers: form rows 0-3, customer hits in 4,
// form rows 5-7, check boxes in 8, form rows 9-12, the department tree in 13, charges in 14-16,
// the paid label in 17. Adding a form row means shifting the start rows of everything below it.
void RepairJobDialog::buildJobArea(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(4, 4, 4, 4);
    E_reportNo = namedReadOnly(page, "E_reportNo");
    E_repairNo = namedReadOnly(page, "E_repairNo");
    D_reported = namedDate(page, "D_reported");
    T_reported = repairTimeBox(page, "T_reported");
    D_promised = namedDate(page, "D_promised");
    T_promised = repairTimeBox(page, "T_promised");
    D_completed = namedDate(page, "D_completed");
    T_completed = repairTimeBox(page, "T_completed");
    E_receipt = named<QLineEdit>(page, "E_receipt");
    B_receipt = namedButton(page, "B_receipt", QStringLiteral("查找"));
    E_customer = named<QLineEdit>(page, "E_customer");
    E_customerId = namedReadOnly(page, "E_customerId");
    C_company = named<QCheckBox>(page, "C_company", QStringLiteral("公司单位"));
    E_contact = named<QLineEdit>(page, "E_contact");
    E_phone = named<QLineEdit>(page, "E_phone");
    E_address = named<QLineEdit>(page, "E_address");
    E_vip = named<QLineEdit>(page, "E_vip");
    E_vip->setMaxLength(10);
    E_model = named<QLineEdit>(page, "E_model");
    E_machine = named<QLineEdit>(page, "E_machine");
    E_fault = named<QLineEdit>(page, "E_fault");
    E_solution = named<QLineEdit>(page, "E_solution");
    E_remark = named<QLineEdit>(page, "E_remark");
    E_unit = namedReadOnly(page, "E_unit");
    B_unit = namedButton(page, "B_unit", QStringLiteral("选择"));
    E_tech = named<QComboBox>(page, "E_tech");
    E_tech->setEditable(true);
    E_onsite = named<QLineEdit>(page, "E_onsite");
    E_labour = named<QLineEdit>(page, "E_labour");
    E_parts = namedReadOnly(page, "E_parts");
    E_total = namedReadOnly(page, "E_total");
    E_received = namedReadOnly(page, "E_received");
    E_owed = namedReadOnly(page, "E_owed");
    // Column widths the database gives the texts.
    E_model->setMaxLength(40);
    E_machine->setMaxLength(10);
    E_receipt->setMaxLength(20);
    E_customer->setMaxLength(40);
    E_contact->setMaxLength(10);
    E_phone->setMaxLength(30);
    E_address->setMaxLength(40);
    E_fault->setMaxLength(80);
    E_solution->setMaxLength(80);
    E_remark->setMaxLength(80);

    auto *checks = named<QWidget>(page, "P_checks");
    auto *checkRow = new QHBoxLayout(checks);
    checkRow->setContentsMargins(0, 0, 0, 0);
    C_bought = named<QCheckBox>(checks, "C_bought", QStringLiteral("是否在本公司购买"));
    C_warranty = named<QCheckBox>(checks, "C_warranty", QStringLiteral("是否属于保修期内"));
    C_soft = named<QCheckBox>(checks, "C_soft", QStringLiteral("是否属于软件故障"));
    C_hard = named<QCheckBox>(checks, "C_hard", QStringLiteral("是否属于硬件故障"));
    C_onsite = named<QCheckBox>(checks, "C_onsite", QStringLiteral("是否属于上门服务"));
    for (QCheckBox *c : {C_bought, C_warranty, C_soft, C_hard, C_onsite})
        checkRow->addWidget(c);
    checkRow->addStretch();

    L_done = named<QLabel>(page, "L_done", QStringLiteral("已\n完\n成\n维\n护"));
    L_done->setStyleSheet(QStringLiteral("color: red; font-size: 16pt; font-weight: bold;"));
    L_paid = named<QLabel>(page, "L_paid");
    L_paid->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));

    g1 = named<DataGrid>(page, "g1");
    g1->setColumns({GridColumn::text(QStringLiteral("名称"), 150), GridColumn::text(QStringLiteral("联系人"), 70),
                    GridColumn::text(QStringLiteral("地区"), 60), GridColumn::text(QStringLiteral("地址"), 150),
                    GridColumn::checkBox(QStringLiteral("公私"))});
    g1->setReadOnly(true);
    g1->setDataSet(qCus);
    g1->setToolTip(QStringLiteral("电脑客户详细列表"));
    g1->setMinimumHeight(120);
    // The hit list and the department tree take up a grid row of their own but stay hidden until a
    // search or the button shows them.
    g1->hide();
    T_unit = named<QTreeWidget>(page, "T_unit");
    T_unit->setHeaderHidden(true);
    T_unit->setMinimumHeight(120);
    T_unit->hide();

    layOutForm(grid, page,
               {{{QStringLiteral("报障单号:"), E_reportNo}, {QStringLiteral("维护单号:"), E_repairNo}},
                {{QStringLiteral("报障日期:"), D_reported, T_reported}, {QStringLiteral("规定时间:"), D_promised, T_promised}},
                {{QStringLiteral("完成日期:"), D_completed, T_completed}, {QStringLiteral("回执单号:"), E_receipt, B_receipt}},
                {{QStringLiteral("客户名称:"), E_customer}, {QStringLiteral("客户编号:"), E_customerId, C_company}}});
    grid->addWidget(g1, 4, 0, 1, 6);
    layOutForm(grid, page,
               {{{QStringLiteral("联 系 人:"), E_contact}, {QStringLiteral("联系电话:"), E_phone}},
                {{QStringLiteral("联系地址:"), E_address}, {QStringLiteral("VIP号:"), E_vip}},
                {{QStringLiteral("品牌型号:"), E_model}, {QStringLiteral("机器编号:"), E_machine}}},
               5);
    grid->addWidget(checks, 8, 0, 1, 6);
    layOutForm(grid, page,
               {{{QStringLiteral("故障原因:"), E_fault, nullptr, 2}},
                {{QStringLiteral("解决办法:"), E_solution, nullptr, 2}},
                {{QStringLiteral("备    注:"), E_remark, nullptr, 2}},
                {{QStringLiteral("维护单位:"), E_unit, B_unit}, {QStringLiteral("维护人员:"), E_tech}}},
               9);
    grid->addWidget(T_unit, 13, 0, 1, 6);
    layOutForm(grid, page,
               {{{QStringLiteral("上门服务费:"), E_onsite}, {QStringLiteral("维护收费:"), E_labour}},
                {{QStringLiteral("配件收费:"), E_parts}, {QStringLiteral("合共收费:"), E_total}},
                {{QStringLiteral("已收金额:"), E_received}, {QStringLiteral("尚欠款:"), E_owed}}},
               14);
    grid->addWidget(L_paid, 17, 1, 1, 3);
    grid->addWidget(L_done, 0, 7, 8, 1, Qt::AlignTop);
    grid->setRowStretch(18, 1);

    // textEdited fires for the user's typing but not for setText, so filling the name from a job,
    // a receipt or a picked customer starts no search.
    connect(E_customer, &QLineEdit::textEdited, this, [this](const QString &t) { runGuarded([this, t] { searchCustomers(t); }); });
    connect(g1->view(), &QTableView::doubleClicked, this, [this] { takeCustomer(); });
    // The filters on the box and the list let the user move into the hits with Down and take one
    // with Enter; see eventFilter.
    E_customer->installEventFilter(this);
    g1->view()->installEventFilter(this);
    connect(B_receipt, &QPushButton::clicked, this, [this] { runGuarded([this] { receiptClick(); }); });
    connect(B_unit, &QPushButton::clicked, this, [this] { runGuarded([this] { toggleUnitTree(); }); });
    connect(T_unit, &QTreeWidget::itemDoubleClicked, this, [this] { runGuarded([this] { takeUnit(); }); });
    // A new department name refills the technician list. fillTechnicians queries by m_job.unitId
    // and not by this text, so whoever changes the box must set the id first.
    connect(E_unit, &QLineEdit::textChanged, this, [this] { runGuarded([this] { fillTechnicians(); }); });
    // Two signals are needed: textActivated covers a name picked from the list, editingFinished
    // one that was typed, on Enter or when the box loses the focus.
    connect(E_tech, &QComboBox::textActivated, this, [this] { runGuarded([this] { technicianChanged(); }); });
    connect(E_tech->lineEdit(), &QLineEdit::editingFinished, this, [this] { runGuarded([this] { technicianChanged(); }); });
    for (QLineEdit *e : {E_onsite, E_labour})
        connect(e, &QLineEdit::textChanged, this, [this] { showTotals(); });
}

// Lays out the parts half: the bill's number and warehouse, the lines in q2, and the entry row
// with its product hits. The entry row stays hidden until setPartsState opens an entry.
void RepairJobDialog::buildPartsArea(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    auto *box = named<QGroupBox>(page, "GB_parts");
    box->setTitle(QStringLiteral("维修配件销售"));
    auto *bv = new QVBoxLayout(box);
    auto *head = new QGridLayout;
    E_billNo = namedReadOnly(box, "E_billNo");
    E_warehouse = named<QComboBox>(box, "E_warehouse");
    BP_add = namedButton(box, "BP_add", QStringLiteral("新增"));
    BP_change = namedButton(box, "BP_change", QStringLiteral("修改"));
    BP_delete = namedButton(box, "BP_delete", QStringLiteral("删除"));
    layOutForm(head, box, {{{QStringLiteral("配件单号:"), E_billNo}}, {{QStringLiteral("销售仓库:"), E_warehouse}}});
    auto *bb = new QHBoxLayout;
    bb->addWidget(BP_add);
    bb->addWidget(BP_change);
    bb->addWidget(BP_delete);
    bb->addStretch();
    bv->addLayout(head);
    bv->addLayout(bb);

    G_parts = named<DataGrid>(box, "G_parts");
    auto priceColumn = GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("0.00"), 60);
    priceColumn.caption = QStringLiteral("售价");
    auto amountColumn = GridColumn::number(QStringLiteral("商品小计"), QStringLiteral("0.00"), 64, FooterKind::Sum);
    amountColumn.caption = QStringLiteral("小计");
    G_parts->setColumns({GridColumn::text(QStringLiteral("品名"), 168), GridColumn::text(QStringLiteral("单位"), 34),
                         GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##"), 40, FooterKind::Sum),
                         priceColumn, amountColumn, GridColumn::text(QStringLiteral("商品备注"), QStringLiteral("备注"), 64)});
    G_parts->setReadOnly(true);
    G_parts->setDataSet(q2);
    G_parts->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(G_parts->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        QAction *del = menu.addAction(QStringLiteral("删行-删除本商品"));
        // exec returns null when the menu is dismissed, so only a real choice reaches deleteLine,
        // which in turn ignores the request while no entry is open.
        if (menu.exec(G_parts->view()->viewport()->mapToGlobal(at)) == del)
            deleteLine();
    });
    bv->addWidget(G_parts, 1);

    P_entry = named<QWidget>(box, "P_entry");
    auto *eg = new QGridLayout(P_entry);
    eg->setContentsMargins(0, 0, 0, 0);
    E_tm = named<QLineEdit>(P_entry, "E_tm");
    C_barcode = named<QCheckBox>(P_entry, "C_barcode", QStringLiteral("条码输入"));
    E_proname = namedReadOnly(P_entry, "E_proname");
    E_spec = namedReadOnly(P_entry, "E_spec");
    E_qty = named<QLineEdit>(P_entry, "E_qty", QStringLiteral("1"));
    E_unitName = namedReadOnly(P_entry, "E_unitName");
    E_price = named<QLineEdit>(P_entry, "E_price", QStringLiteral("0.00"));
    E_note = named<QComboBox>(P_entry, "E_note");
    E_note->setEditable(true);
    E_note->addItems({QStringLiteral("赠品"), QStringLiteral("保修1个月"), QStringLiteral("保修2个月"),
                      QStringLiteral("保修3个月"), QStringLiteral("保修6个月"), QStringLiteral("保修1年"),
                      QStringLiteral("保修2年"), QStringLiteral("保修3年"), QStringLiteral("保修5年")});
    // Filling an empty combo box selects its first item, which would leave 赠品 standing as the
    // remark of a new line. Clearing the index and the text makes the remark start blank.
    E_note->setCurrentIndex(-1);
    E_note->setEditText(QString());
    layOutForm(eg, P_entry,
               {{{QStringLiteral("编号、助记码或条码输入"), E_tm, C_barcode}},
                {{QStringLiteral("商品名称"), E_proname}},
                {{QStringLiteral("规格"), E_spec}},
                {{QStringLiteral("数量"), E_qty}, {QStringLiteral("单位"), E_unitName}},
                {{QStringLiteral("售价"), E_price}, {QStringLiteral("商品备注"), E_note}}});
    bv->addWidget(P_entry);
    g3 = named<DataGrid>(box, "g3");
    g3->setColumns({GridColumn::number(QStringLiteral("商品编号"), QStringLiteral("0"), 60),
                    GridColumn::text(QStringLiteral("品名"), 160), GridColumn::text(QStringLiteral("类别"), 70),
                    GridColumn::number(QStringLiteral("报价"), QStringLiteral("0.00"), 70)});
    g3->setReadOnly(true);
    g3->setToolTip(QStringLiteral("双击表格可以选择查询~！"));
    // The hits belong to the data module's shared Q_foundpro, not to this dialog. The grid is left
    // without data when there is no data module yet.
    if (DM()) {
        g3->setDataSet(DM()->Q_foundpro);
        readOnWhenScrolled(g3->view(), DM()->Q_foundpro);  // the search reads its first hits only
    }
    g3->setMinimumHeight(110);
    g3->hide();
    bv->addWidget(g3);
    P_entry->hide();
    v->addWidget(box, 1);

    connect(BP_add, &QPushButton::clicked, this, [this] { runGuarded([this] { partsAddClick(); }); });
    connect(BP_change, &QPushButton::clicked, this, [this] { runGuarded([this] { partsChangeClick(); }); });
    connect(BP_delete, &QPushButton::clicked, this, [this] { runGuarded([this] { partsDeleteClick(); }); });
    connect(E_warehouse, &QComboBox::currentTextChanged, this, [this] { runGuarded([this] { warehouseChanged(); }); });
    // Searches on each keystroke for a number or a mnemonic. With the barcode box ticked nothing
    // is searched while typing; the full code is looked up once on Enter by takeProduct.
    connect(E_tm, &QLineEdit::textEdited, this, [this](const QString &t) {
        runGuarded([this, t] {
            if (C_barcode->isChecked() || t.trimmed().isEmpty())
                return;
            DM()->FindProducts(t.trimmed());
            g3->setVisible(!DM()->Q_foundpro->isEmpty());
        });
    });
    connect(E_tm, &QLineEdit::returnPressed, this, [this] { runGuarded([this] { takeProduct(); }); });
    connect(g3->view(), &QTableView::doubleClicked, this, [this] { runGuarded([this] { takeProduct(); }); });
    E_tm->installEventFilter(this);
    g3->view()->installEventFilter(this);
    // Emptying the product name resets the whole entry row, so clearing E_proname is enough to
    // start the next line. The signal does not fire when the name was empty already, which is why
    // some callers also call clearEntry themselves.
    connect(E_proname, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t.isEmpty())
            clearEntry();
    });
    // Enter in the remark, the last box of the row, stages the line.
    connect(E_note->lineEdit(), &QLineEdit::returnPressed, this, [this] { runGuarded([this] { addLine(); }); });
    connect(E_unitName, &QLineEdit::returnPressed, E_price, qOverload<>(&QWidget::setFocus));
}

// Sets the session globals before the dialog exists, since FormShow takes the mode, the kind of
// new job and the payment lock from there. The job number and the reload callback must be set
// before exec, because exec shows the dialog and showing it loads the job. Returns once the dialog
// is closed.
void RepairJobDialog::open(int mode, int newKind, int paidLock, const QString &reportNo,
                           const std::function<void()> &reload)
{
    Session &s = session();
    s.gFormMode = mode;
    s.gRepairNewKind = newKind;
    s.gRepairPaidLock = paidLock;
    RepairJobDialog dlg(dialogParent(nullptr));
    dlg.setJob(reportNo);
    dlg.setReload(reload);
    dlg.exec();
}

void RepairJobDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A widget can be shown more than once, for instance after being hidden. The flag keeps
    // FormShow to the first time; a second run would overwrite what the user has typed.
    static const char *kShownFlag = "repairJobShown";
    if (property(kShownFlag).toBool())
        return;
    setProperty(kShownFlag, true);
    runGuarded([this] { FormShow(); });
}

// Loads the dialog by mode: 1 proposes a new job, with the machine and customer copied from the
// source when gRepairNewKind is 1; 2 and 3 load the source job, and 3 also proposes the completion
// number and time. The warehouse list must be filled first, as loadBoxes ends by setting the
// warehouse of the parts bill.
void RepairJobDialog::FormShow()
{
    Session &s = session();
    LoginDialog::LoadTexture(findChild<QWidget *>(QStringLiteral("Panel1")));
    LoginDialog::LoadTexture1(findChild<QWidget *>(QStringLiteral("Panel2")));
    // Filling the combo box changes its current text, and without the flag warehouseChanged would
    // run a lookup for it.
    m_loading = true;
    E_warehouse->clear();
    for (const QVariantList &row : DM()->main().select(QStringLiteral("select 仓库名字 from 仓库资料 order by 仓库编号")).rows)
        E_warehouse->addItem(row.value(0).toString());
    E_warehouse->setEditable(true);
    E_warehouse->setEnabled(false);
    m_loading = false;
    // A payment lock fixes the two typed charges and the parts bill; the other boxes stay
    // editable.
    const bool locked = s.gRepairPaidLock == 1;
    E_onsite->setReadOnly(locked);
    E_labour->setReadOnly(locked);
    for (QPushButton *b : {BP_add, BP_change, BP_delete})
        b->setEnabled(!locked);

    RepairJobBook book(DM()->main());
    std::optional<RepairJob> source;
    if (!m_sourceNo.isEmpty())
        source = book.find(m_sourceNo);
    // Without this step a job completed since the list was read would be given a second W number
    // below.
    if (s.gFormMode == 3 && source && source->completed)
        s.gFormMode = 2;  // a completed job is only changed
    if (s.gFormMode == 1) {
        L_status->setText(QStringLiteral("维护接单，录入客户资料、故障，打印客户报障派单，客户送修回执。"));
        RepairJob job;
        // Report time is the session's date and time, and the promise is two days on: reported 3
        // May 10:00, promised 5 May 10:00.
        const QDateTime now(s.gToday, s.gNowTime);
        job.reportedAt = now;
        job.promisedAt = now.addDays(2);
        // Only a proposal so far: no row is written until the save, which may store another number
        // when this one is taken meanwhile.
        job.reportNo = MainWindow::NewDocumentNo(QStringLiteral("B"), QStringLiteral("Quenda_维护资料"),
                                                 QStringLiteral("报障单号"));
        job.shopId = s.gShopId;
        m_job = job;
        m_copiedShopId = s.gShopId;
        loadBoxes(job, false);
        // The copy fills just the machine and customer boxes over the fresh job, so the number,
        // dates, fault, charges and parts bill stay those of a new job. The source's shop is kept
        // in m_copiedShopId for the branch check in saveClick.
        if (s.gRepairNewKind == 1 && source) {
            m_copiedShopId = source->shopId;
            loadBoxes(*source, true);
            E_repairNo->setText(kNoRepairNo);
        }
        E_customer->setFocus();
    } else {
        // The row can be gone by the time the dialog opens. The boxes stay unfilled and saving is
        // switched off, so nothing can be written for a job that no longer exists.
        if (!source) {
            MainWindow::ShowInfo(QStringLiteral("维护单据 %1 已不存在（可能已被其他电脑删除）!").arg(m_sourceNo));
            L_status->setText(QString());
            B_save->setEnabled(false);
            return;
        }
        // m_job has to be set as a whole: readBoxes starts from it, and values without a box, such
        // as the shop or the paid flag, reach the save through this copy.
        m_job = *source;
        loadBoxes(m_job, false);
        L_status->setText(QStringLiteral("维护完成，请录入各项维护数据，打印结算资料给客户。"));
        if (s.gFormMode == 3) {
            // The W number is only shown here; the save draws it for good.
            D_completed->setDate(s.gToday);
            T_completed->setTime(s.gNowTime);
            E_repairNo->setText(MainWindow::NewDocumentNo(QStringLiteral("W"), QStringLiteral("Quenda_维护资料"),
                                                          QStringLiteral("维护单号")));
            E_fault->setFocus();
        }
    }
    // Runs after the boxes are filled, since showCompletion decides by the number standing in
    // E_repairNo.
    g1->hide();
    setPartsState(PartsState::None);
    m_openedBillNo = E_billNo->text();
    showCompletion();
}

// Puts a job into the boxes. With machineAndCustomerOnly it stops after the first group, which is
// what copying a job needs; otherwise it also sets the unit and technician ids in m_job and loads
// the parts lines. m_loading is switched off in between, because fillTechnicians does nothing
// while it is set.
void RepairJobDialog::loadBoxes(const RepairJob &job, bool machineAndCustomerOnly)
{
    m_loading = true;
    E_model->setText(job.model);
    E_machine->setText(job.machineNo);
    C_bought->setChecked(job.boughtHere);
    C_warranty->setChecked(job.underWarranty);
    C_soft->setChecked(job.softwareFault);
    C_hard->setChecked(job.hardwareFault);
    C_onsite->setChecked(job.onSite);
    E_receipt->setText(job.receiptNo);
    E_customerId->setText(QString::number(job.customerId));
    E_customer->setText(job.customerName);
    E_contact->setText(job.contact);
    C_company->setChecked(job.company);
    E_phone->setText(job.phone);
    E_address->setText(job.address);
    if (machineAndCustomerOnly) {
        m_loading = false;
        return;
    }
    E_reportNo->setText(job.reportNo);
    E_repairNo->setText(job.repairNo);
    D_reported->setDate(job.reportedAt.date());
    T_reported->setTime(job.reportedAt.time());
    D_promised->setDate(job.promisedAt.date());
    T_promised->setTime(job.promisedAt.time());
    // An open job has no completion time, and a date box cannot show "none". The box keeps its old
    // value; showCompletion hides it, and readBoxes ignores it while the number is "-".
    if (job.completedAt.isValid()) {
        D_completed->setDate(job.completedAt.date());
        T_completed->setTime(job.completedAt.time());
    }
    E_vip->setText(job.vipNo);
    E_fault->setText(job.fault);
    E_solution->setText(job.solution);
    E_remark->setText(job.remark);
    // Set ahead of fillTechnicians, which lists the employees of m_job.unitId.
    m_job.unitId = job.unitId;
    E_unit->setText(job.unitName);
    // The change of E_unit was ignored under the flag, so the list is filled by an explicit call.
    // The technician's name must come after it, because fillTechnicians puts back the text that
    // stood in the box before.
    m_loading = false;
    fillTechnicians();
    m_loading = true;
    E_tech->setEditText(job.technician);
    m_job.technicianId = job.technicianId;
    // Each of these two texts triggers showTotals, at this point still with the previous parts
    // lines and received amount. The figures come right with the showTotals at the end of
    // loadPartsLines.
    E_onsite->setText(repairMoneyText(job.onSiteFee));
    E_labour->setText(repairMoneyText(job.labourFee));
    E_received->setText(repairMoneyText(job.received));
    // loadPartsLines takes the bill number from this box, so the box must be filled before that
    // call.
    E_billNo->setText(job.partsBillNo);
    L_paid->setText(job.paid ? QStringLiteral("已收清款项") : QString());
    m_loading = false;
    loadPartsLines();
}

// Decides by the number in the box, not by the stored 完成 flag. In mode 3 the proposed W number is
// already there, so the completion date and time can be edited before the save.
void RepairJobDialog::showCompletion()
{
    const bool done = !E_repairNo->text().isEmpty() && E_repairNo->text() != kNoRepairNo;
    L_done->setVisible(done);
    B_print3->setEnabled(done);
    D_completed->setVisible(done);
    T_completed->setVisible(done);
}

void RepairJobDialog::showTotals()
{
    const Money parts = partsTotal();
    E_parts->setText(repairMoneyText(parts));
    const Money total = repairAmountOf(E_onsite).value_or(Money()) + repairAmountOf(E_labour).value_or(Money()) + parts;
    E_total->setText(repairMoneyText(total));
    E_owed->setText(repairMoneyText(total - repairAmountOf(E_received).value_or(Money())));
}

// Adds up 商品小计 by row index, which leaves the current row of q2, and so the grid's selection,
// where it is. No lines give zero.
Money RepairJobDialog::partsTotal() const
{
    Money sum;
    for (int i = 0; i < q2->recordCount(); ++i)
        sum += Money::fromVariant(q2->valueAt(i, q2->fieldIndex(QStringLiteral("商品小计"))));
    return sum;
}

// Replaces q2 with the saved lines of the bill in E_billNo and sets the warehouse to match. An
// empty number gives an empty copy and the default warehouse. Anything staged but not saved is
// lost, which is how cancelling an entry works.
void RepairJobDialog::loadPartsLines()
{
    // Closing and reopening empties the in-memory dataset.
    q2->close();
    q2->open();
    const QString no = E_billNo->text().trimmed();
    if (!no.isEmpty()) {
        // The left join keeps a line whose product has been deleted; it then shows without name,
        // specification and unit. Ordering by 自动编号 gives the lines the same order each time.
        const DbRows r = DM()->main().select(
            QStringLiteral("select m.商品编号,p.品名,p.规格,p.单位,m.数量,m.商品价格,m.进价,m.商品备注 from Quenda_销售明细 m "
                           "left join 商品资料 p on p.商品编号=m.商品编号 where m.单号=:a order by m.自动编号"),
            {{QStringLiteral("a"), no}});
        for (int i = 0; i < r.size(); ++i) {
            q2->append();
            q2->setValue(QStringLiteral("单号"), no);
            for (const char *f : {"商品编号", "品名", "规格", "单位", "商品备注"})
                q2->setValue(QString::fromUtf8(f), r.value(i, QString::fromUtf8(f)));
            // The line amount is worked out again from quantity and price: 2 at 15.50 gives 31.00.
            const Money qty = Money::fromVariant(r.value(i, QStringLiteral("数量")));
            const Money price = Money::fromVariant(r.value(i, QStringLiteral("商品价格")));
            q2->setValue(QStringLiteral("单位编号"), 0);
            q2->setValue(QStringLiteral("数量"), qty.toVariant());
            q2->setValue(QStringLiteral("商品价格"), price.toVariant());
            q2->setValue(QStringLiteral("商品小计"), (qty * price).toVariant());
            // The cost stored with the line is carried along, so changing the bill later saves it
            // back as it was when the line was entered, not at today's average price.
            q2->setValue(QStringLiteral("进价"), r.value(i, QStringLiteral("进价")));
            q2->post();
        }
        q2->first();
        m_warehouseId = DM()->main()
                            .scalar(QStringLiteral("select 仓库 from Quenda_销售主表 where 单号=:a"), {{QStringLiteral("a"), no}})
                            .toInt();
    } else {
        m_warehouseId = session().gDefaultWarehouseId;
    }
    // The id is known already; the flag stops warehouseChanged from looking it up again by name.
    m_loading = true;
    E_warehouse->setEditText(m_warehouseId == 0
                                 ? QString()
                                 : DM()->main()
                                       .scalar(QStringLiteral("select 仓库名字 from 仓库资料 where 仓库编号=:a"),
                                               {{QStringLiteral("a"), m_warehouseId}})
                                       .toString());
    m_loading = false;
    showTotals();
}

// Follows the typed or picked warehouse name. A name that matches no warehouse, such as a
// half-typed one, sets the id to 0, and partsAddClick refuses to save a bill with that.
void RepairJobDialog::warehouseChanged()
{
    if (m_loading)
        return;
    const QString name = E_warehouse->currentText().trimmed();
    if (name.isEmpty()) {
        m_warehouseId = 0;
        return;
    }
    const QVariant id = DM()->main().scalar(QStringLiteral("select 仓库编号 from 仓库资料 where 仓库名字=:a"),
                                            {{QStringLiteral("a"), name}});
    m_warehouseId = id.isValid() ? id.toInt() : 0;
}

// Switches between viewing and entering. While an entry is open, BP_add confirms it and BP_change
// cancels it, shown by their captions and red colour. Only the controls change here: the callers
// empty, reload or save q2 themselves.
void RepairJobDialog::setPartsState(PartsState state)
{
    m_partsState = state;
    const bool entering = state != PartsState::None;
    BP_add->setText(entering ? QStringLiteral("确定") : QStringLiteral("新增"));
    BP_change->setText(entering ? QStringLiteral("取消") : QStringLiteral("修改"));
    const QString colour = entering ? QStringLiteral("color: red;") : QString();
    BP_add->setStyleSheet(colour);
    BP_change->setStyleSheet(colour);
    E_warehouse->setEnabled(entering);
    P_entry->setVisible(entering);
    if (!entering)
        g3->hide();
}

// Resets the entry row to quantity 1 and price 0.00 with no product. The zero product id makes
// addLine refuse until a product is taken again. E_proname is not touched, since its own change to
// empty is what calls this.
void RepairJobDialog::clearEntry()
{
    m_productId = 0;
    m_productCost = Money();
    E_tm->clear();
    E_spec->clear();
    E_unitName->clear();
    E_note->setEditText(QString());
    E_qty->setText(QStringLiteral("1"));
    E_price->setText(QStringLiteral("0.00"));
    g3->hide();
}

// Looks for the text in the mnemonic, the name and the contact, and shows the list only when
// something matches. Blank input closes the dataset, so no old hits can be taken afterwards.
void RepairJobDialog::searchCustomers(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        qCus->close();
        g1->hide();
        return;
    }
    // containsPattern builds the LIKE pattern, and the escape '!' in the query has to match the
    // sign it escapes with; otherwise a % or _ typed by the user would act as a wildcard.
    DM()->OpenSQL(qCus,
                  QStringLiteral("select 编号,名称,联系人,地区,地址,电话,公私 from Quenda_客户资料 where 拼音助记 like :a "
                                 "escape '!' or 名称 like :a escape '!' or 联系人 like :a escape '!' order by 名称"),
                  {{QStringLiteral("a"), containsPattern(text.trimmed())}});
    g1->setVisible(!qCus->isEmpty());
}

// Copies the current hit into the customer boxes. The values must be read before qCus is closed,
// and closing it means the same hit cannot be taken twice.
void RepairJobDialog::takeCustomer()
{
    if (!qCus->isOpen() || qCus->isEmpty()) {
        g1->hide();
        return;
    }
    m_loading = true;
    E_customer->setText(qCus->value(QStringLiteral("名称")).toString());
    E_phone->setText(qCus->value(QStringLiteral("电话")).toString());
    E_address->setText(qCus->value(QStringLiteral("地址")).toString());
    E_customerId->setText(QString::number(qCus->value(QStringLiteral("编号")).toInt()));
    E_contact->setText(qCus->value(QStringLiteral("联系人")).toString());
    C_company->setChecked(qCus->value(QStringLiteral("公私")).toInt() != 0);
    m_loading = false;
    g1->hide();
    qCus->close();
    E_contact->setFocus();
}

// Fills the customer and the model from the receipt register. A receipt without a product leaves
// the model as typed, and the contact becomes "-".
void RepairJobDialog::receiptClick()
{
    const std::optional<BrandPcReceipt> r = RepairJobBook(DM()->main()).findReceipt(E_receipt->text().trimmed());
    if (!r) {
        desktop().messages().warning(QStringLiteral("操作提示!"), QStringLiteral("购机资料库没此客户资料,操作取消!"));
        E_receipt->setFocus();
        return;
    }
    // The box is only ever ticked here: a receipt not marked as a company leaves it as the user
    // set it.
    if (r->company)
        C_company->setChecked(true);
    E_customer->setText(r->customerName);
    E_phone->setText(r->phone);
    E_address->setText(r->address);
    E_contact->setText(QStringLiteral("-"));
    if (!r->productName.isEmpty())
        E_model->setText(r->productName);
}

// Shows or hides the department tree. It is read anew at each opening, so departments added
// meanwhile appear.
void RepairJobDialog::toggleUnitTree()
{
    if (T_unit->isVisible()) {
        T_unit->hide();
        return;
    }
    T_unit->clear();
    QHash<int, QTreeWidgetItem *> items;
    // Rows come ordered by their own number, so a child may precede its parent: department 3 under
    // department 5 is read first. Parents are therefore noted here and linked in a second pass,
    // when all the items exist.
    QList<QPair<int, QTreeWidgetItem *>> pending;
    const DbRows r = DM()->main().select(
        QStringLiteral("select 编号,部门名称,所属部门 from 部门资料 where shopid=1 or 编号=0 order by 编号"));
    for (int i = 0; i < r.size(); ++i) {
        auto *item = new QTreeWidgetItem({r.value(i, QStringLiteral("部门名称")).toString()});
        item->setData(0, Qt::UserRole, r.value(i, QStringLiteral("编号")).toInt());
        items.insert(r.value(i, QStringLiteral("编号")).toInt(), item);
        pending.append({r.value(i, QStringLiteral("所属部门")).toInt(), item});
    }
    // A department whose parent is not in the result, or that names itself as its parent, goes to
    // the top level instead of dropping out of the tree.
    for (const auto &p : pending) {
        QTreeWidgetItem *parent = items.value(p.first);
        if (parent && parent != p.second)
            parent->addChild(p.second);
        else
            T_unit->addTopLevelItem(p.second);
    }
    T_unit->expandAll();
    T_unit->show();
}

// The order counts: the new unit id and the emptied technician must be in place before E_unit
// changes, because that change refills the technician list for m_job.unitId. A technician of the
// old department would not belong to the new one.
void RepairJobDialog::takeUnit()
{
    QTreeWidgetItem *item = T_unit->currentItem();
    if (!item)
        return;
    m_job.unitId = item->data(0, Qt::UserRole).toInt();
    m_job.technicianId = 0;
    E_tech->setEditText(QString());
    E_unit->setText(item->text(0));
    T_unit->hide();
}

// Offers the employees of the current unit who have not left (离职=0).
void RepairJobDialog::fillTechnicians()
{
    if (m_loading)
        return;
    // Clearing the list also clears the edit text, and the first item added becomes the current
    // one. The text is kept aside and put back at the end, and the signals are blocked so that
    // none of this looks like a choice by the user.
    const QString keep = E_tech->currentText();
    E_tech->blockSignals(true);
    E_tech->clear();
    for (const QVariantList &row :
         DM()->main()
             .select(QStringLiteral("select 名字 from 雇员资料 where 部门代码=:a and 离职=0 order by 名字"),
                     {{QStringLiteral("a"), m_job.unitId}})
             .rows)
        E_tech->addItem(row.value(0).toString());
    E_tech->setEditText(keep);
    E_tech->blockSignals(false);
}

// Keeps m_job.technicianId in step with the name in the box. An empty name gives 0; a name the
// unit does not have is also removed from the box, so no name is stored without its id.
void RepairJobDialog::technicianChanged()
{
    if (m_loading)
        return;
    const QString name = E_tech->currentText().trimmed();
    if (name.isEmpty()) {
        m_job.technicianId = 0;
        return;
    }
    // Unlike the list, this lookup does not test 离职, so an old job whose technician has since left
    // can still be saved under that name.
    const QVariant id = DM()->main().scalar(QStringLiteral("select 编号 from 雇员资料 where 名字=:a and 部门代码=:b"),
                                            {{QStringLiteral("a"), name}, {QStringLiteral("b"), m_job.unitId}});
    if (!id.isValid()) {
        m_job.technicianId = 0;
        E_tech->setEditText(QString());
        return;
    }
    m_job.technicianId = id.toInt();
}

// Builds the job to save from m_job and the boxes. Returns false after telling the user when a
// charge is not an amount; an empty charge box counts as 0. Both amounts are checked before
// anything is read, and m_job itself is not changed.
bool RepairJobDialog::readBoxes(RepairJob &job)
{
    // Starting from m_job brings along what has no editable box: the unit and technician ids, the
    // received amount, the paid and completed flags and the shop.
    job = m_job;
    const std::optional<Money> onsite = repairAmountOf(E_onsite);
    if (!onsite) {
        MainWindow::ShowInfo(QStringLiteral("上门服务费不是正确的金额,请重新输入!"));
        E_onsite->setFocus();
        return false;
    }
    const std::optional<Money> labour = repairAmountOf(E_labour);
    if (!labour) {
        MainWindow::ShowInfo(QStringLiteral("维护收费不是正确的金额,请重新输入!"));
        E_labour->setFocus();
        return false;
    }
    job.reportNo = E_reportNo->text().trimmed();
    job.repairNo = E_repairNo->text().trimmed().isEmpty() ? kNoRepairNo : E_repairNo->text().trimmed();
    job.reportedAt = repairBoxesDateTime(D_reported, T_reported);
    job.promisedAt = repairBoxesDateTime(D_promised, T_promised);
    // While the number is "-" the job is open, so the hidden date box must not supply a completion
    // time.
    job.completedAt = job.repairNo == kNoRepairNo ? QDateTime() : repairBoxesDateTime(D_completed, T_completed);
    job.model = E_model->text().trimmed();
    job.machineNo = E_machine->text().trimmed();
    job.boughtHere = C_bought->isChecked();
    job.underWarranty = C_warranty->isChecked();
    job.softwareFault = C_soft->isChecked();
    job.hardwareFault = C_hard->isChecked();
    job.onSite = C_onsite->isChecked();
    job.company = C_company->isChecked();
    job.receiptNo = E_receipt->text().trimmed();
    job.customerId = E_customerId->text().toInt();
    job.customerName = E_customer->text().trimmed();
    job.contact = E_contact->text().trimmed();
    job.phone = E_phone->text().trimmed();
    job.address = E_address->text().trimmed();
    job.vipNo = E_vip->text().trimmed();
    job.fault = E_fault->text().trimmed();
    job.solution = E_solution->text().trimmed();
    job.remark = E_remark->text().trimmed();
    job.unitName = E_unit->text().trimmed();
    job.technician = E_tech->currentText().trimmed();
    job.onSiteFee = *onsite;
    job.labourFee = *labour;
    // Taken from q2, which holds unsaved lines while a parts entry is open. That is why saveClick
    // tells check whether one is.
    job.partsFee = partsTotal();
    job.partsBillNo = E_billNo->text().trimmed();
    return true;
}

// Saves in a fixed order: branch check, technician lookup, reading the boxes, the book's checks,
// the user's consent, the write. The dialog stays open afterwards and goes on in change mode.
void RepairJobDialog::saveClick()
{
    Session &s = session();
    // The branch guard runs on the job the list stands on: the copied one
    // when copying, none for a plain new job.
    const bool guarded = s.gRepairNewKind == 1 || (s.gRepairNewKind != 2 && s.gFormMode != 1);
    // When copying, the shop of the copied job counts, not the new job's own. A job of shop 2 is
    // refused to an operator of shop 1 here, before anything is read or written.
    const int guardedShop = s.gRepairNewKind == 1 ? m_copiedShopId : m_job.shopId;
    if (guarded && guardedShop != s.gShopId) {
        MainWindow::ShowInfo(
            QStringLiteral("当前操作人员不能操作非所属机构业务单据，请联系所属业务机构操作人员修改！"));
        return;
    }
    // Must come before readBoxes, which copies m_job.technicianId. It makes sure the id belongs to
    // the name now in the box.
    technicianChanged();
    RepairJob job;
    if (!readBoxes(job))
        return;
    // The session holds a plain number. Bounding it keeps the cast inside the enum, so 0 becomes
    // New and 5 would become Complete. The mode is fixed here because gFormMode changes below,
    // after the write.
    const RepairMode mode = static_cast<RepairMode>(qBound(1, s.gFormMode, 3));
    RepairJobBook book(DM()->main());
    // The refusal names the box by its object name, so renaming a box in buildJobArea has to be
    // matched in RepairJobBook, or the focus stays where it is.
    if (const std::optional<RepairRefusal> no = book.check(job, mode, m_partsState != PartsState::None)) {
        MainWindow::ShowInfo(no->message);
        if (auto *w = findChild<QWidget *>(no->box))
            w->setFocus();
        return;
    }
    if (MainWindow::AskDeclined(QStringLiteral("是否输入或更新维护资料？")))
        return;
    try {
        book.save(job, mode, s.gOperatorId);
    } catch (const DbError &e) {
        // Nothing was written; the boxes keep what the user typed.
        MainWindow::ShowInfo(QStringLiteral("维护资料没有保存：") + errorMessage(e));
        return;
    }
    // Reached only after a successful write. job now carries the numbers really stored, which can
    // differ from the proposed ones, so the number boxes are filled again from it.
    m_job = job;
    E_reportNo->setText(job.reportNo);
    E_repairNo->setText(job.repairNo);
    E_onsite->setText(repairMoneyText(job.onSiteFee));
    E_labour->setText(repairMoneyText(job.labourFee));
    reloadList();
    MainWindow::ShowInfo(job.customerName + (mode == RepairMode::New ? QStringLiteral(" 维护单资料输入成功!")
                                                                       : QStringLiteral(" 维护单资料修改成功!")));
    // The row exists from here on. Without the switch a second press would insert the job again as
    // new, and partsAddClick would go on asking for the job to be saved first.
    s.gFormMode = 2;
    showCompletion();
}

// Lets the calling list show the change at once. The callback is optional.
void RepairJobDialog::reloadList()
{
    if (m_reload)
        m_reload();
}

// Turns the rows of q2 into the lines savePartsBill takes. The values are given by position, in
// the member order of RepairPartLine: product, quantity, price, cost, remark. Quantity, price and
// cost share one type, so swapping two of them would still compile.
QVector<RepairPartLine> RepairJobDialog::stagedLines() const
{
    QVector<RepairPartLine> lines;
    for (int i = 0; i < q2->recordCount(); ++i)
        lines.append({q2->valueAt(i, q2->fieldIndex(QStringLiteral("商品编号"))).toInt(),
                      Money::fromVariant(q2->valueAt(i, q2->fieldIndex(QStringLiteral("数量")))),
                      Money::fromVariant(q2->valueAt(i, q2->fieldIndex(QStringLiteral("商品价格")))),
                      Money::fromVariant(q2->valueAt(i, q2->fieldIndex(QStringLiteral("进价")))),
                      q2->valueAt(i, q2->fieldIndex(QStringLiteral("商品备注"))).toString()});
    return lines;
}

// One button with two jobs: with no entry open it starts a new bill, otherwise it confirms the
// entry, new or changed. Starting a bill writes nothing through RepairJobBook; the confirm sends
// all the lines at once.
void RepairJobDialog::partsAddClick()
{
    Session &s = session();
    if (m_partsState == PartsState::None) {
        // A bill hangs on a job row by its 报障单号, and in mode 1 that row is not stored yet.
        if (s.gFormMode == 1) {
            MainWindow::ShowInfo(QStringLiteral("请先保存维护单据再开配件销售单!"));
            return;
        }
        // The dialog handles one parts bill per job, so a second one cannot be started while a
        // number stands here.
        if (!E_billNo->text().trimmed().isEmpty()) {
            MainWindow::ShowInfo(QStringLiteral("已开维护单,请修改或先删除!"));
            return;
        }
        setPartsState(PartsState::Adding);
        E_billNo->setText(MainWindow::NewDocumentNo(QStringLiteral("A"), QStringLiteral("Quenda_销售主表"),
                                                    QStringLiteral("单号")));
        // The entry copy starts empty, in memory.
        q2->close();
        // loadPartsLines is no help here: E_billNo already holds the proposed number, and it would
        // look that bill up as a saved one. So the empty copy and the default warehouse are set by
        // hand.
        q2->open();
        m_warehouseId = s.gDefaultWarehouseId;
        m_loading = true;
        E_warehouse->setEditText(DM()->main()
                                     .scalar(QStringLiteral("select 仓库名字 from 仓库资料 where 仓库编号=:a"),
                                             {{QStringLiteral("a"), m_warehouseId}})
                                     .toString());
        m_loading = false;
        showTotals();
        E_tm->setFocus();
        return;
    }
    if (q2->isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("没有数据可以进行操作,请先输入数据!"));
        return;
    }
    if (m_warehouseId == 0 || E_warehouse->currentText().trimmed().isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请选择配件销售仓库!"));
        E_warehouse->setFocus();
        return;
    }
    const bool adding = m_partsState == PartsState::Adding;
    if (MainWindow::AskDeclined(adding ? QStringLiteral("是否新增配件销售单!") : QStringLiteral("是否修改配件销售单!")))
        return;
    // Passed by reference: for a new bill the book may write back another number when the proposed
    // one has been taken, and the box and m_job then take over that one.
    QString no = E_billNo->text().trimmed();
    try {
        RepairJobBook(DM()->main()).savePartsBill(m_job.reportNo, no, m_warehouseId, stagedLines(), adding,
                                                  s.gOperatorName);
    } catch (const DbError &e) {
        // The entry copy stays as typed.
        MainWindow::ShowInfo(errorMessage(e));
        return;
    }
    // The number must stand in the box before loadPartsLines runs, as that reads the lines back by
    // it. Reloading swaps the entry copy for what was stored.
    E_billNo->setText(no);
    m_job.partsBillNo = no;
    setPartsState(PartsState::None);
    clearEntry();
    E_proname->clear();
    loadPartsLines();
    // Comes after the reload, so m_job holds the sum of the stored lines and the next save of the
    // job starts from the right figure.
    m_job.partsFee = partsTotal();
    reloadList();
    MainWindow::ShowInfo(adding ? QStringLiteral("配件销售单据新增成功!") : QStringLiteral("配件销售单据修改成功!"));
}

// The second double-purpose button: it opens the saved bill for changes or cancels the entry in
// progress. Changing needs no reload, since q2 already holds the saved lines.
void RepairJobDialog::partsChangeClick()
{
    if (m_partsState == PartsState::None) {
        const QString no = E_billNo->text().trimmed();
        if (no.isEmpty()) {
            MainWindow::ShowInfo(QStringLiteral("本维护未开配件销售单,请新增!"));
            return;
        }
        // 收款 is read from the database and not from m_job, because the job may have been paid
        // elsewhere while this dialog was open.
        if (DM()->main()
                .scalar(QStringLiteral("select 收款 from Quenda_维护资料 where 销售单号=:a"), {{QStringLiteral("a"), no}})
                .toInt() != 0) {
            MainWindow::ShowInfo(QStringLiteral("本维修配件单关连的维护单已结清款项，不能修改!"));
            return;
        }
        setPartsState(PartsState::Changing);
        E_tm->setFocus();
        return;
    }
    // 取消: the entry copy goes; the saved lines (and number) come back.
    setPartsState(PartsState::None);
    E_proname->clear();
    clearEntry();
    // The job row knows which bill was saved: after a cancelled new bill this is empty and the
    // proposed number vanishes, after a cancelled change it is the old number. loadPartsLines then
    // restores the lines that belong to it.
    E_billNo->setText(DM()->main()
                          .scalar(QStringLiteral("select 销售单号 from Quenda_维护资料 where 报障单号=:a"),
                                  {{QStringLiteral("a"), m_job.reportNo}})
                          .toString()
                          .trimmed());
    loadPartsLines();
}

// Deletes the saved bill through the book, which can still refuse; in that case the message is
// shown and the display stays as it was. An entry in progress has to be saved or cancelled first.
void RepairJobDialog::partsDeleteClick()
{
    const QString no = E_billNo->text().trimmed();
    if (no.isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("本维护未开配件销售单,请新增!"));
        return;
    }
    if (m_partsState != PartsState::None) {
        MainWindow::ShowInfo(QStringLiteral("请先保存配件销售单,操作取消!"));
        return;
    }
    if (MainWindow::AskDeclined(QStringLiteral("是否删除 ") + E_customer->text() + QStringLiteral(" 的维护配件销售单?")))
        return;
    try {
        RepairJobBook(DM()->main()).removePartsBill(m_job.reportNo);
    } catch (const DbError &e) {
        MainWindow::ShowInfo(errorMessage(e));
        return;
    }
    MainWindow::ShowDeleted();
    // Emptied before loadPartsLines, so that it takes its no-bill path: no lines, the default
    // warehouse and totals without parts.
    E_billNo->clear();
    m_job.partsBillNo.clear();
    loadPartsLines();
    m_job.partsFee = Money();
    reloadList();
}

// Puts a product into the entry row, by exact barcode when that box is ticked, else from the
// current row of the hit list. Nothing is staged yet; quantity, price and remark follow, and
// addLine adds the line.
void RepairJobDialog::takeProduct()
{
    if (C_barcode->isChecked()) {
        const QString code = E_tm->text().trimmed();
        const DbRows r = DM()->main().select(
            QStringLiteral("select 商品编号,平均价,品名,规格,报价,单位 from 商品资料 where 条形码=:a"), {{QStringLiteral("a"), code}});
        if (r.isEmpty()) {
            MainWindow::ShowInfo(QStringLiteral("没找到商品~!"));
            E_tm->clear();
            return;
        }
        // The name goes in before the id and the cost. Should it turn out empty, its change signal
        // runs clearEntry, which would wipe an id and a cost set earlier.
        E_proname->setText(r.value(0, QStringLiteral("品名")).toString());
        m_productId = r.value(0, QStringLiteral("商品编号")).toInt();
        m_productCost = Money::fromVariant(r.value(0, QStringLiteral("平均价")));
        E_spec->setText(r.value(0, QStringLiteral("规格")).toString());
        E_price->setText(repairMoneyText(Money::fromVariant(r.value(0, QStringLiteral("报价")))));
        E_unitName->setText(r.value(0, QStringLiteral("单位")).toString());
    } else {
        DataSet *hits = DM()->Q_foundpro;
        // Q_foundpro can still hold hits of an earlier search, so Enter counts only while the list
        // is on screen.
        if (!g3->isVisible() || !hits->isOpen() || hits->isEmpty())
            return;
        E_proname->setText(hits->value(QStringLiteral("品名")).toString());
        m_productId = hits->value(QStringLiteral("商品编号")).toInt();
        // The average price of this moment is kept aside; addLine stores it as the line's 进价.
        m_productCost = Money::fromVariant(hits->value(QStringLiteral("平均价")));
        E_spec->setText(hits->value(QStringLiteral("规格")).toString());
        E_price->setText(repairMoneyText(Money::fromVariant(hits->value(QStringLiteral("报价")))));
        E_unitName->setText(hits->value(QStringLiteral("单位")).toString());
    }
    g3->hide();
    // With the 1 selected, typing a quantity replaces it instead of adding digits to it.
    E_qty->setFocus();
    E_qty->selectAll();
}

// Checks the entry row and appends it to q2. The quantity must be above zero, the product must
// have a unit, and the price may be zero but not negative. The database is not touched until the
// bill is confirmed.
void RepairJobDialog::addLine()
{
    if (m_partsState == PartsState::None)
        return;
    if (m_productId == 0)
        E_tm->setFocus();
    const std::optional<Money> qty = parseAmount(E_qty->text().trimmed());
    if (!qty || qty->isZero() || qty->isNegative()) {
        MainWindow::ShowInfo(QStringLiteral("请输入销售商品数量!"));
        E_qty->setFocus();
        return;
    }
    if (m_productId == 0 || E_unitName->text().trimmed().isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请重新选择产品或更新商品资料-没有商品主单位!"));
        E_tm->setFocus();
        return;
    }
    const std::optional<Money> price = parseAmount(E_price->text().trimmed());
    if (!price || price->isNegative()) {
        MainWindow::ShowInfo(QStringLiteral("售价不是正确的金额,请重新输入!"));
        E_price->setFocus();
        return;
    }
    const QString note = E_note->currentText().trimmed();
    // A zero price passes without a question only when the remark is 赠品. Otherwise the user must
    // confirm that the item is a gift, or goes back to the price.
    if (price->isZero() && note != QStringLiteral("赠品") &&
        MainWindow::AskDeclined(QStringLiteral("本商品是否属于赠品，请重新输入价格或选择销售类别!"))) {
        E_price->setFocus();
        return;
    }
    q2->append();
    q2->setValue(QStringLiteral("单号"), E_billNo->text());
    q2->setValue(QStringLiteral("商品编号"), m_productId);
    q2->setValue(QStringLiteral("单位编号"), 0);
    q2->setValue(QStringLiteral("品名"), E_proname->text());
    q2->setValue(QStringLiteral("规格"), E_spec->text());
    q2->setValue(QStringLiteral("单位"), E_unitName->text());
    q2->setValue(QStringLiteral("数量"), qty->toVariant());
    q2->setValue(QStringLiteral("商品价格"), price->toVariant());
    // Worked out once and stored with the row: 3 at 12.50 gives 37.50, the figure the footer and
    // partsTotal then add up.
    q2->setValue(QStringLiteral("商品小计"), (*qty * *price).toVariant());
    q2->setValue(QStringLiteral("进价"), m_productCost.toVariant());
    q2->setValue(QStringLiteral("商品备注"), note);
    q2->post();
    showTotals();
    // Emptying the name triggers clearEntry, which readies the row for the next product.
    E_proname->clear();
    E_tm->setFocus();
}

// Takes the current line out of the entry copy. Outside an entry q2 mirrors the saved bill, so
// nothing may be removed from it then.
void RepairJobDialog::deleteLine()
{
    if (m_partsState == PartsState::None || q2->isEmpty())
        return;
    q2->remove();
    showTotals();
}

// Builds the name and value pairs handed to the print templates. It depends on the job and the
// session's company name alone, not on the dialog's boxes. A null date prints as empty text, and
// several faults or service kinds are joined by a space.
QList<QPair<QString, QString>> repairJobPrintVariables(const RepairJob &j, int kind)
{
    auto when = [](const QDateTime &t) { return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString(); };
    QStringList faults;
    if (j.softwareFault)
        faults << QStringLiteral("软件故障");
    if (j.hardwareFault)
        faults << QStringLiteral("硬件故障");
    QStringList kinds;
    if (j.underWarranty)
        kinds << QStringLiteral("保修期内");
    if (j.onSite)
        kinds << QStringLiteral("上门服务");
    if (j.boughtHere)
        kinds << QStringLiteral("本店购买");
    const Session &s = session();
    static const char *const kTitles[] = {"维修报障派单", "客户送修回执", "维修结算单", "维修服务存档单", "维修报障派单", "维修送修回执"};
    // kind is bounded to the six titles, so a number outside 0 to 5 takes the nearest one instead
    // of reading past the array. The names on the left are the keys a template refers to; changing
    // one here means changing the templates too.
    return {
        {QStringLiteral("单据标题"), s.gCompanyName + QString::fromUtf8(kTitles[qBound(0, kind, 5)])},
        {QStringLiteral("报障单号"), j.reportNo},
        {QStringLiteral("维护单号"), j.repairNo},
        {QStringLiteral("报障日期"), when(j.reportedAt)},
        {QStringLiteral("规定日期"), when(j.promisedAt)},
        {QStringLiteral("完成日期"), when(j.completedAt)},
        {QStringLiteral("客户名称"), j.customerName},
        {QStringLiteral("联系人"), j.contact},
        {QStringLiteral("电话"), j.phone},
        {QStringLiteral("地址"), j.address},
        {QStringLiteral("品牌型号"), j.model},
        {QStringLiteral("机器编号"), j.machineNo},
        {QStringLiteral("故障类别"), faults.join(QLatin1Char(' '))},
        {QStringLiteral("服务类别"), kinds.join(QLatin1Char(' '))},
        {QStringLiteral("回执单号"), j.receiptNo},
        {QStringLiteral("维护单位"), j.unitName},
        {QStringLiteral("维护人员"), j.technician},
        {QStringLiteral("故障原因"), j.fault},
        {QStringLiteral("解决办法"), j.solution},
        {QStringLiteral("备注"), j.remark},
        {QStringLiteral("配件单号"), j.partsBillNo},
        {QStringLiteral("上门服务费"), formatNumber(j.onSiteFee, QStringLiteral("￥,0.00"))},
        {QStringLiteral("维护收费"), formatNumber(j.labourFee, QStringLiteral("￥,0.00"))},
        {QStringLiteral("配件收费"), formatNumber(j.partsFee, QStringLiteral("￥,0.00"))},
        {QStringLiteral("合共收费"), formatNumber(j.total(), QStringLiteral("￥,0.00"))},
        {QStringLiteral("已收金额"), formatNumber(j.received, QStringLiteral("￥,0.00"))},
        {QStringLiteral("尚欠款"), formatNumber(j.total() - j.received, QStringLiteral("￥,0.00"))}};
}

// Prints from the job row read anew, so changes still unsaved in the boxes do not appear on paper.
// A new job has no row under its proposed number yet, and the user is asked to save first.
void RepairJobDialog::printSlip(int kind)
{
    RepairJobBook book(DM()->main());
    const std::optional<RepairJob> saved = m_job.reportNo.isEmpty() ? std::nullopt : book.find(m_job.reportNo);
    if (!saved) {
        MainWindow::ShowInfo(QStringLiteral("请先保存维护单据再打印!"));
        return;
    }
    MainWindow *main = Mainfrm();
    if (!main)
        return;
    const RepairJob &j = *saved;
    // Lives on the stack, so printTemplate can use it only until this method returns.
    DataSet job(this);
    DM()->OpenSQL(&job, QStringLiteral("select * from Quenda_维护资料 where 报障单号=:a"), {{QStringLiteral("a"), j.reportNo}});
    const QList<QPair<QString, QString>> vars = repairJobPrintVariables(j, kind);
    if (kind == 0) {
        main->printTemplate(QStringLiteral("报障派单"), {{&job, QStringLiteral("维护资料")}}, vars, false);
        return;
    }
    if (kind == 1) {
        main->printTemplate(QStringLiteral("报障回执"), {{&job, QStringLiteral("维护资料")}}, vars, false);
        return;
    }
    // The saved lines, not an entry copy being typed.
    if (m_partsState == PartsState::None && !q2->isEmpty())
        main->printTemplate(QStringLiteral("维护单据"), {{q2, QStringLiteral("维护配件")}, {&job, QStringLiteral("维护资料")}},
                            vars, false);
    else
        main->printTemplate(QStringLiteral("维护单据1"), {{&job, QStringLiteral("维护资料")}}, vars, false);
}

// Keyboard paths between the search boxes and their hit lists. Returning true consumes the key, so
// that Enter in a list takes the row and goes no further to the view or the dialog; other keys go
// on to the base class.
bool RepairJobDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (watched == E_customer && key == Qt::Key_Down && g1->isVisible()) {
        g1->view()->setFocus();
        return true;
    }
    if (watched == g1->view() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        takeCustomer();
        return true;
    }
    if (watched == E_tm && key == Qt::Key_Down && g3->isVisible()) {
        g3->view()->setFocus();
        return true;
    }
    if (watched == g3->view()) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runGuarded([this] { takeProduct(); });
            return true;
        }
        if (key == Qt::Key_Left) {
            E_tm->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The one condition for closing by the window frame or Esc: no parts entry may be open, since its
// lines exist only in memory and would be lost.
bool RepairJobDialog::mayClose()
{
    if (m_partsState != PartsState::None) {
        MainWindow::ShowInfo(QStringLiteral("配件录入正在进行,请先保存或取消-维修配件录入!"));
        return false;
    }
    return true;
}

// Refuses here already, because the base version passes the close on to reject, which would ask
// mayClose again and show the message twice.
void RepairJobDialog::closeEvent(QCloseEvent *e)
{
    if (!mayClose()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Esc arrives here directly, without a close event, so it needs the same check.
void RepairJobDialog::reject()
{
    if (!mayClose())
        return;
    QDialog::reject();
}

// The cancel button and reject both end here, which makes it the place to reset the session
// globals. Left standing, the mode and the kind of new job would still describe this dialog after
// it has gone.
void RepairJobDialog::done(int r)
{
    Session &s = session();
    s.gFormMode = 0;
    s.gRepairNewKind = 0;
    QDialog::done(r);
}

}  // namespace tavk

#include "moc_repair_job_dialog.cpp"
