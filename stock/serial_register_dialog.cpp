/*
 * Registers the serial numbers of one product line of a saved document and queries the whole
 * register. On first show the dialog picks a mode from session().gFormMode, and the mode decides
 * which of the three stacked sheets appears. The Entry and Exit sheets copy the document number,
 * product and quantity from the calling screen and load that line's serials into q1. Each change
 * is written straight to 商品条码库, and openLines then reads q1 again, so the grid and the count come
 * from the database. The Query sheet works on q2 alone, and its detail labels follow the current
 * row.
 */
#include "stock/serial_register_dialog.h"

#include "core/shell/document_opener.h"
#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "core/screens/caller_form.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace tavk {

namespace {

using P = DbParamList;

// The field name is decoded as UTF-8 because it is Chinese; the class and control names are plain
// ASCII, so Latin-1 is enough for them.
SerialMode serialMode(int mode, const char *caller, SerialSheet sheet, const char *number, const char *nameField)
{
    return {mode, QString::fromLatin1(caller), sheet, QString::fromLatin1(number), QString::fromUtf8(nameField)};
}

// Stands for "no document" in a number column. takeOut writes it to 采购单号 for a serial that never
// came in, deleteTakenOut writes it to 销售单号 when a serial returns to stock, and deleteTakenOut
// tests for it to tell the two cases apart.
const QString kDash = QStringLiteral("-");
// The longest serial 商品条码库.条形码 holds.
constexpr int kSerialLength = 50;
// The purchase return's mode: its serials must be in stock.
constexpr int kSupplierReturnMode = 6;

// A value that does not convert to a date, such as null, gives an empty text, so the label stays
// blank.
QString dateText(const QVariant &v)
{
    const auto dt = values::toDateTime(v);
    return dt ? dt->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Both an empty number and the dash mean there is no document to look up.
bool isDocumentNo(const QString &no) { return !no.isEmpty() && no != kDash; }

}  // namespace

// The list is built on the first call and then lives until the program ends, so the pointers
// findSerialMode returns into it stay valid; m_mode keeps one for the life of the dialog.
const QList<SerialMode> &serialModes()
{
    using S = SerialSheet;
    // One caller can serve two directions: modes 4 and 5 read the same screen and the same
    // control, and differ only in the sheet. With mode 4 the serials go out, with mode 5 they come
    // in.
    static const QList<SerialMode> modes = {
        serialMode(1, "TIn_profrm", S::Entry, "e_id", "商品名称"),
        serialMode(2, "TSell_frm", S::Exit, "a8", "品名"),
        serialMode(3, "", S::Query, "", ""),
        serialMode(4, "TWarebmlyfrm", S::Exit, "a6", "商品名称"),   // loss
        serialMode(5, "TWarebmlyfrm", S::Entry, "a6", "商品名称"),  // overage
        serialMode(6, "Tinprobackfrm", S::Exit, "a6", "品名"),
        serialMode(7, "TSellbackfrm", S::Entry, "a6", "品名"),
        serialMode(8, "TInWarefrm", S::Entry, "a6", "商品名称"),
        serialMode(9, "TYsellpffrm", S::Exit, "a6", "品名"),
    };
    return modes;
}

// Returns nullptr for a number not in the table; FormShow then falls back to the query mode.
const SerialMode *findSerialMode(int mode)
{
    for (const SerialMode &m : serialModes())
        if (m.mode == mode)
            return &m;
    return nullptr;
}

// Builds all three sheets whatever the mode, because the mode is read only at first show. No data
// is opened here, so q1 and q2 stay closed until FormShow.
SerialRegisterDialog::SerialRegisterDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xlhjlfrm"));
    setWindowTitle(QStringLiteral("商品序列号录入管理"));
    // Wide enough that every sheet shows its serial column beside the form.
    resize(1000, 560);

    // q1 feeds both the entry and the exit grid. They can share it because a dialog keeps one
    // mode, and so one of these sheets, for its whole life.
    q1 = named<DataSet>(this, "q1");
    q2 = named<DataSet>(this, "q2");

    sheets = new QStackedWidget(this);

    // Entry sheet.
    entrySheet = named<QWidget>(sheets, "entrySheet");
    entrySheet->setWindowTitle(QStringLiteral("商品条码序列号录入"));
    {
        e1 = namedReadOnly(entrySheet, "e1");
        e2 = namedReadOnly(entrySheet, "e2");
        e4 = namedReadOnly(entrySheet, "e4");
        e5 = namedReadOnly(entrySheet, "e5");
        e3 = named<QLineEdit>(entrySheet, "e3");
        e3->setMaxLength(kSerialLength);
        bEnter = namedButton(entrySheet, "bEnter", QStringLiteral("录入"));
        bEnterDelete = namedButton(entrySheet, "bEnterDelete", QStringLiteral("删除"));
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("进仓单号:"), e1);
        form->addRow(QStringLiteral("商品名称:"), e2);
        form->addRow(QStringLiteral("录入数量:"), e4);
        form->addRow(QStringLiteral("已录数量:"), e5);
        form->addRow(QStringLiteral("条码序号:"), e3);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(bEnter);
        buttons->addWidget(bEnterDelete);
        buttons->addStretch();
        form->addRow(buttons);
        gEntry = named<DataGrid>(entrySheet, "gEntry");
        gEntry->setDataSet(q1);
        // Where a column has two texts, the first is the field and the second the heading: 采购单号 is
        // shown as 进仓单号, since incoming goods are not always a purchase.
        gEntry->setColumns({GridColumn::text(QStringLiteral("商品类别"), 70),
                            GridColumn::text(QStringLiteral("商品名称"), 120),
                            GridColumn::text(QStringLiteral("采购单号"), QStringLiteral("进仓单号"), 115),
                            GridColumn::text(QStringLiteral("条形码"), QStringLiteral("序列号条形码"), 150)});
        auto *lay = new QHBoxLayout(entrySheet);
        lay->addLayout(form);
        lay->addWidget(gEntry, 1);
    }

    // Exit sheet.
    exitSheet = named<QWidget>(sheets, "exitSheet");
    exitSheet->setWindowTitle(QStringLiteral("商品条形码序列号出仓"));
    {
        a1 = namedReadOnly(exitSheet, "a1");
        a2 = namedReadOnly(exitSheet, "a2");
        a4 = namedReadOnly(exitSheet, "a4");
        a5 = namedReadOnly(exitSheet, "a5");
        a3 = named<QLineEdit>(exitSheet, "a3");
        a3->setMaxLength(kSerialLength);
        bOut = namedButton(exitSheet, "bOut", QStringLiteral("出仓"));
        bOutDelete = namedButton(exitSheet, "bOutDelete", QStringLiteral("删除"));
        bInStock = namedButton(exitSheet, "bInStock", QStringLiteral("查询"));
        bOutClose = namedButton(exitSheet, "bOutClose", QStringLiteral("关闭"));
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("出仓单号:"), a1);
        form->addRow(QStringLiteral("商品名称:"), a2);
        form->addRow(QStringLiteral("录入数量:"), a4);
        form->addRow(QStringLiteral("已录数量:"), a5);
        form->addRow(QStringLiteral("条码序号:"), a3);
        auto *buttons = new QHBoxLayout;
        for (QPushButton *b : {bOut, bOutDelete, bInStock, bOutClose})
            buttons->addWidget(b);
        form->addRow(buttons);
        L1 = named<QListWidget>(exitSheet, "L1");
        // Stays hidden until toggleInStockList has serials to show.
        L1->setVisible(false);
        form->addRow(L1);
        gExit = named<DataGrid>(exitSheet, "gExit");
        gExit->setDataSet(q1);
        gExit->setColumns({GridColumn::text(QStringLiteral("商品类别"), 70),
                           GridColumn::text(QStringLiteral("商品名称"), 120),
                           GridColumn::text(QStringLiteral("采购单号"), QStringLiteral("进仓单号"), 115),
                           GridColumn::text(QStringLiteral("销售单号"), QStringLiteral("出仓单号"), 115),
                           GridColumn::text(QStringLiteral("条形码"), QStringLiteral("序列号条形码"), 150)});
        auto *lay = new QHBoxLayout(exitSheet);
        lay->addLayout(form);
        lay->addWidget(gExit, 1);
    }

    // Query sheet.
    querySheet = named<QWidget>(sheets, "querySheet");
    querySheet->setWindowTitle(QStringLiteral("条码序列号查询"));
    {
        auto *tools = new QHBoxLayout;
        bQuit = namedButton(querySheet, "bQuit", QStringLiteral("退出"));
        f1 = named<QComboBox>(querySheet, "f1");
        f1->addItems({QStringLiteral("按条码序号查询"), QStringLiteral("按商品类别查询"), QStringLiteral("按商品名称查询"),
                      QStringLiteral("按单据编号查询")});
        // No kind is selected at first. runQuery returns on an empty kind, so typing in f2 leaves
        // the opening list alone until the user has chosen one.
        f1->setCurrentIndex(-1);
        f2 = named<QLineEdit>(querySheet, "f2");
        f3 = named<QComboBox>(querySheet, "f3");
        f3->addItems({QStringLiteral("全部"), QStringLiteral("已完成"), QStringLiteral("未完成")});
        bQuery = namedButton(querySheet, "bQuery", QStringLiteral("查询"));
        tools->addWidget(bQuit);
        tools->addWidget(f1);
        tools->addWidget(f2, 1);
        tools->addWidget(f3);
        tools->addWidget(bQuery);
        gQuery = named<DataGrid>(querySheet, "gQuery");
        gQuery->setDataSet(q2);
        gQuery->setColumns({GridColumn::text(QStringLiteral("类别"), QStringLiteral("商品类别"), 90),
                            GridColumn::text(QStringLiteral("品名"), QStringLiteral("商品名称"), 160),
                            GridColumn::text(QStringLiteral("采购单号"), QStringLiteral("进仓单号"), 115),
                            GridColumn::text(QStringLiteral("销售单号"), QStringLiteral("出仓单号"), 115),
                            GridColumn::text(QStringLiteral("条形码"), QStringLiteral("序列号条形码"), 150),
                            GridColumn::number(QStringLiteral("完成"), QStringLiteral("0"), 50)});
        auto *openIn = new QAction(QStringLiteral("查看进仓单据"), gQuery);
        auto *openOut = new QAction(QStringLiteral("查看出仓单据"), gQuery);
        // With this policy Qt builds the context menu from the actions added to the view, so no
        // menu code is needed.
        gQuery->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
        gQuery->view()->addAction(openIn);
        gQuery->view()->addAction(openOut);
        connect(openIn, &QAction::triggered, this, [this] { openIncoming(); });
        connect(openOut, &QAction::triggered, this, [this] { openOutgoing(); });

        inNo = named<QLabel>(querySheet, "inNo");
        outNo = named<QLabel>(querySheet, "outNo");
        inDate = named<QLabel>(querySheet, "inDate");
        supplier = named<QLabel>(querySheet, "supplier");
        outDate = named<QLabel>(querySheet, "outDate");
        customer = named<QLabel>(querySheet, "customer");
        auto *details = new QFormLayout;
        details->addRow(QStringLiteral("进仓单号:"), inNo);
        details->addRow(QStringLiteral("出仓单号:"), outNo);
        details->addRow(QStringLiteral("采购日期:"), inDate);
        details->addRow(QStringLiteral("采购供应商:"), supplier);
        details->addRow(QStringLiteral("销售日期:"), outDate);
        details->addRow(QStringLiteral("销售客商:"), customer);
        auto *body = new QHBoxLayout;
        body->addWidget(gQuery, 1);
        body->addLayout(details);
        auto *lay = new QVBoxLayout(querySheet);
        lay->addLayout(tools);
        lay->addLayout(body, 1);
    }

    sheets->addWidget(entrySheet);
    sheets->addWidget(exitSheet);
    sheets->addWidget(querySheet);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheets);

    connect(bEnter, &QPushButton::clicked, this, [this] { enterSerial(); });
    connect(e3, &QLineEdit::returnPressed, this, [this] { enterSerial(); });
    connect(bEnterDelete, &QPushButton::clicked, this, [this] { deleteEntered(); });
    connect(bOut, &QPushButton::clicked, this, [this] { takeOut(); });
    connect(a3, &QLineEdit::returnPressed, this, [this] { takeOut(); });
    connect(bOutDelete, &QPushButton::clicked, this, [this] { deleteTakenOut(); });
    connect(bInStock, &QPushButton::clicked, this, [this] { toggleInStockList(); });
    connect(L1, &QListWidget::itemDoubleClicked, this, [this] { L1DblClick(); });
    connect(bOutClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(bQuit, &QPushButton::clicked, this, &QDialog::reject);
    connect(bQuery, &QPushButton::clicked, this, [this] { runQuery(); });
    connect(f2, &QLineEdit::returnPressed, this, [this] { runQuery(); });
    connect(f2, &QLineEdit::textChanged, this, [this] { f2Change(); });
    // Both signals are handled so that the labels change with the row and also when a new result
    // arrives. An empty result has no row to scroll to, yet it must clear the labels.
    connect(q2, &DataSet::afterScroll, this, [this] { queryRowChanged(); });
    connect(q2, &DataSet::afterOpen, this, [this] { queryRowChanged(); });
}

// Qt sends a show event each time the dialog is shown, but the caller must be read only once. The
// flag is set before FormShow, so a further show event during its message boxes does not start it
// again.
void SerialRegisterDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The reject is queued, not called directly, because FormShow runs inside showEvent: the dialog is
// hidden only after its showing has finished. Callers must return right after this, since the
// dialog remains alive until then.
void SerialRegisterDialog::refuseAndClose(const QString &text)
{
    MainWindow::ShowInfo(text);
    QTimer::singleShot(0, this, &QDialog::reject);
}

// Chooses the sheet, then loads it: the query opens its own list, while the other two first read
// the calling screen. If that fails, the dialog explains why and closes.
void SerialRegisterDialog::FormShow()
{
    // An unknown mode number opens the query, the one mode that needs no caller. From here on
    // m_mode is not null.
    m_mode = findSerialMode(session().gFormMode);
    if (!m_mode)
        m_mode = findSerialMode(3);
    switch (m_mode->sheet) {
    case SerialSheet::Entry:
        sheets->setCurrentWidget(entrySheet);
        LoginDialog::LoadTexture1(entrySheet);
        break;
    case SerialSheet::Exit:
        sheets->setCurrentWidget(exitSheet);
        LoginDialog::LoadTexture1(exitSheet);
        break;
    case SerialSheet::Query:
        sheets->setCurrentWidget(querySheet);
        LoginDialog::LoadTexture(querySheet);
        break;
    }
    // Each sheet carries its own title as its window title, so the dialog title follows the sheet
    // just made current.
    setWindowTitle(QStringLiteral("商品序列号录入管理 - ") + sheets->currentWidget()->windowTitle());

    try {
        if (m_mode->sheet == SerialSheet::Query) {
            // The opening list holds the serials still in stock, whatever f1 and f3 show; runQuery
            // later replaces it.
            DM()->OpenSQL(q2, QStringLiteral("select * from 商品条码库详细视图 where 完成=0 order by 类别,品名"));
            f2->setFocus();
            return;
        }
        // readCaller has already shown the reason and queued the close.
        if (!readCaller())
            return;
        // The two sheets have matching fields, e1 to e5 and a1 to a5, so one flag picks the right
        // set below.
        const bool in = m_mode->sheet == SerialSheet::Entry;
        (in ? e1 : a1)->setText(m_docNo);
        (in ? e2 : a2)->setText(m_productName);
        // A long name shows from its start, not from its last characters.
        (in ? e2 : a2)->setCursorPosition(0);
        (in ? e4 : a4)->setText(m_quantity.toPlainString());
        openLines();
        (in ? e3 : a3)->setFocus();
    } catch (const DbError &e) {
        // Without its lines the sheet cannot work, so a database error closes the dialog here,
        // while the later operations only report theirs and leave it open.
        refuseAndClose(QStringLiteral("读取序列号失败：") + e.message());
    } catch (const DataSetError &e) {
        refuseAndClose(e.message());
    }
}

// Finds the open calling screen by class name and copies what is needed from the current row of
// its dataset q2. The copies are taken once: moving to another line in the caller later does not
// change the document line this dialog works on. Returns false after refusing, so the caller of
// this method must stop.
bool SerialRegisterDialog::readCaller()
{
    CallerForm caller(CallerForm::find(m_mode->callerClass));
    if (!caller.isOpen()) {
        refuseAndClose(callerMissingText());
        return false;
    }
    m_docNo = caller.controlText(m_mode->numberControl).trimmed();
    DataSet *lines = caller.lookupDataSet(QStringLiteral("q2"));
    // The null test has to come before isOpen and isEmpty. Serials are tied to a document number
    // and a product, so a document without a number or without lines gives nothing to attach them
    // to.
    if (m_docNo.isEmpty() || !lines || !lines->isOpen() || lines->isEmpty()) {
        refuseAndClose(QStringLiteral("调用的单据没有已保存的商品明细，不能录入序列号！"));
        return false;
    }
    m_productName = lines->fieldByName(m_mode->nameField).asString();
    m_quantity = lines->fieldByName(QStringLiteral("数量")).asMoney();
    m_productId = lines->fieldByName(QStringLiteral("商品编号")).asInt();
    return true;
}

// Loads the serials of this document and this product, and must run after each change to keep the
// grid and the count true. The product part matters because one document can hold several
// products.
void SerialRegisterDialog::openLines()
{
    // A column name cannot be a bound parameter, so it is joined into the SQL from these two fixed
    // texts; the values themselves are bound.
    const QString column = m_mode->sheet == SerialSheet::Entry ? QStringLiteral("采购单号") : QStringLiteral("销售单号");
    DM()->OpenSQL(q1,
                  QStringLiteral("select b.*, p.品名 as 商品名称, p.类别 as 商品类别 from 商品条码库 b "
                                 "left join 商品资料 p on p.商品编号=b.商品编号 where b.") +
                      column + QStringLiteral("=:d and b.商品编号=:a order by b.autoid"),
                  {{QStringLiteral("d"), m_docNo}, {QStringLiteral("a"), m_productId}});
    // The rows are in autoid order and the cursor goes to the last one, which is then the row the
    // delete buttons act on unless the user picks another.
    q1->last();
    showCount();
}

// A closed q1 counts as 0.
void SerialRegisterDialog::showCount()
{
    const QString count = QString::number(q1->isOpen() ? q1->recordCount() : 0);
    (m_mode->sheet == SerialSheet::Entry ? e5 : a5)->setText(count);
}

// Compares the rows already in q1 with the line's quantity, before a new serial is taken. With a
// quantity of 3, two rows let a third in, and three rows refuse the fourth. A quantity of 0
// refuses the first. q1 must be open, which both callers check first.
bool SerialRegisterDialog::countReached()
{
    // More serials than the line's quantity are refused.
    if (Money(q1->recordCount()) >= m_quantity) {
        MainWindow::ShowInfo(QStringLiteral("已经达到录入数量,录入操作取消~!"));
        return true;
    }
    return false;
}

void SerialRegisterDialog::enterSerial()
{
    // The button and the Enter key can arrive while q1 is closed, for instance when FormShow has
    // refused and the close is still queued.
    if (!m_mode || m_mode->sheet != SerialSheet::Entry || !q1->isOpen())
        return;
    if (countReached())
        return;
    const QString serial = e3->text().trimmed();
    if (serial.isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请输入商品序列号条码~!"));
        e3->setFocus();
        return;
    }
    try {
        Db &db = DM()->main();
        const P key = {{QStringLiteral("s"), serial}, {QStringLiteral("a"), m_productId}};
        // Only a serial still in stock counts as a duplicate, whichever document brought it in.
        // One that has gone out may come in again: after a sale sets 完成 to 1, a customer return
        // passes this test and adds a second row for the same serial.
        if (db.scalar(QStringLiteral("select autoid from 商品条码库 where 条形码=:s and 商品编号=:a and 完成=0 limit 1"), key)
                .isValid()) {
            MainWindow::ShowInfo(QStringLiteral("商品条码库已存在条形码,为免重复录入,请查询修改~!"));
            e3->setFocus();
            e3->selectAll();
            return;
        }
        db.exec(QStringLiteral("insert into 商品条码库 (条形码,采购单号,商品编号,完成) values (:s,:d,:a,:f)"),
                {{QStringLiteral("s"), serial}, {QStringLiteral("d"), m_docNo}, {QStringLiteral("a"), m_productId},
                 {QStringLiteral("f"), kSerialInStock}});
        // Reopening adds the new row to the grid and raises the count that the next countReached
        // reads.
        openLines();
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("序列号没有录入：") + e.message());
        // Returning here leaves the serial in the field, so the user can try again without
        // retyping it.
        return;
    }
    // Ready for the next serial, so a series can be entered without the mouse.
    e3->clear();
    e3->setFocus();
}

// Removes the current row of q1, provided the serial is still in stock. A serial that has gone out
// must keep its row, because that row also records the outgoing document.
void SerialRegisterDialog::deleteEntered()
{
    if (!q1->isOpen() || q1->isEmpty())
        return;
    // A quick test on the loaded row, which spares the user the question; the delete below repeats
    // the condition against the database.
    if (q1->fieldByName(QStringLiteral("完成")).asInt() != 0) {
        MainWindow::ShowInfo(QStringLiteral("本商品已出仓,操作取消~!"));
        return;
    }
    if (!MainWindow::ConfirmDelete())
        return;
    try {
        // Taken out meanwhile by another window: refused all the same.
        const int n = DM()->main().exec(QStringLiteral("delete from 商品条码库 where autoid=:c and 完成=0"),
                                        {{QStringLiteral("c"), q1->fieldByName(QStringLiteral("autoid")).asLongLong()}});
        // No row matched, so nothing was deleted. The list is read again in this case too, so the
        // grid shows the state that caused the refusal.
        if (n == 0)
            MainWindow::ShowInfo(QStringLiteral("本商品已出仓,操作取消~!"));
        openLines();
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("序列号没有删除：") + e.message());
    }
}

// Puts a serial on this outgoing document in one of three ways: it is refused if already there, an
// in-stock row is moved out, or, when no such row exists, a new row is added after a question. A
// return to the supplier does not allow the last way.
void SerialRegisterDialog::takeOut()
{
    if (!m_mode || m_mode->sheet != SerialSheet::Exit || !q1->isOpen())
        return;
    if (countReached())
        return;
    const QString serial = a3->text().trimmed();
    if (serial.isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请输入商品条码~!"));
        a3->setFocus();
        return;
    }
    try {
        Db &db = DM()->main();
        const P key = {{QStringLiteral("d"), m_docNo}, {QStringLiteral("s"), serial}, {QStringLiteral("a"), m_productId}};
        // Looks at this document only. The same serial on another outgoing document does not stop
        // it here; what happens then depends on whether an in-stock row exists.
        if (db.scalar(QStringLiteral("select autoid from 商品条码库 where 销售单号=:d and 条形码=:s and 商品编号=:a "
                                     "and 完成<>0 limit 1"),
                      key)
                .isValid()) {
            MainWindow::ShowInfo(QStringLiteral("本销售单商品序列号条码已录入,为免重复录入,请查询~!"));
            a3->setFocus();
            a3->selectAll();
            return;
        }
        // In stock: the serial's row goes out with this document.
        const int moved = db.exec(QStringLiteral("update 商品条码库 set 销售单号=:d,完成=:f where 商品编号=:a and 完成=0 "
                                                 "and 条形码=:s"),
                                  key + P{{QStringLiteral("f"), kSerialOut}});
        // The update tests 完成=0 itself, so its row count tells whether the serial was in stock.
        // Zero means no such row for this product, and nothing has been changed yet.
        if (moved == 0) {
            // Goods going back to their supplier must have come in under
            // that serial and still be here: the register names no other.
            if (m_mode->mode == kSupplierReturnMode) {
                // Here 完成 is left out on purpose of the search: the update has shown that no row
                // is in stock, so any row found is one that has already gone out. The result only
                // selects the message; both cases are refused.
                const bool known = db.scalar(QStringLiteral("select autoid from 商品条码库 where 条形码=:s and 商品编号=:a "
                                                            "limit 1"),
                                             key)
                                       .isValid();
                MainWindow::ShowInfo(known ? QStringLiteral("该序列号已经出仓或已退货,不能再次退回供应商~!")
                                           : QStringLiteral("该序列号没有进仓记录,不能退回供应商~!"));
                a3->setFocus();
                a3->selectAll();
                return;
            }
            // A true answer ends the operation with nothing written, and the serial stays in the
            // field.
            if (MainWindow::AskDeclined(m_productName + QStringLiteral("没有进仓序列号录入记录,是否继续录入?")))
                return;
            // The row starts as taken out, with the dash in place of an incoming document.
            // deleteTakenOut relies on that dash to remove the row entirely instead of putting it
            // into stock.
            db.exec(QStringLiteral("insert into 商品条码库 (条形码,销售单号,采购单号,商品编号,完成) values (:s,:d,:b,:a,:f)"),
                    key + P{{QStringLiteral("b"), kDash}, {QStringLiteral("f"), kSerialOut}});
        }
        openLines();
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("序列号没有出仓：") + e.message());
        return;
    }
    a3->clear();
    a3->setFocus();
}

// Undoes takeOut for the current row. A serial with an incoming document goes back into stock; one
// that takeOut created itself, with the dash in 采购单号, is deleted, since there is no earlier state
// to return to.
void SerialRegisterDialog::deleteTakenOut()
{
    if (!q1->isOpen() || q1->isEmpty())
        return;
    // Read before the question is asked, so the answer applies to the row that was current when
    // the button was pressed.
    const qlonglong id = q1->fieldByName(QStringLiteral("autoid")).asLongLong();
    try {
        Db &db = DM()->main();
        if (q1->fieldByName(QStringLiteral("采购单号")).asString() != kDash) {
            // It came in with a document: back into stock.
            if (MainWindow::AskDeclined(m_productName + QStringLiteral("删除出仓序列号条码记录,是否继续?")))
                return;
            // The row no longer carries this document's number, so it leaves q1 when openLines
            // runs and the count falls by one.
            db.exec(QStringLiteral("update 商品条码库 set 销售单号=:a,完成=:f where autoid=:c"),
                    {{QStringLiteral("a"), kDash}, {QStringLiteral("f"), kSerialInStock}, {QStringLiteral("c"), id}});
        } else {
            if (!MainWindow::ConfirmDelete())
                return;
            db.exec(QStringLiteral("delete from 商品条码库 where autoid=:c"), {{QStringLiteral("c"), id}});
        }
        openLines();
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("序列号没有删除：") + e.message());
    }
}

// The first press reads and shows the list, the next one hides it. It holds every in-stock serial
// of the product, from any incoming document, and is read anew at each opening because takeOut
// changes it.
void SerialRegisterDialog::toggleInStockList()
{
    if (L1->isVisible()) {
        L1->setVisible(false);
        return;
    }
    L1->clear();
    try {
        const DbRows rows = DM()->main().select(
            QStringLiteral("select 条形码 from 商品条码库 where 商品编号=:a and 完成=0 order by 条形码"),
            {{QStringLiteral("a"), m_productId}});
        for (const QVariantList &r : rows.rows)
            L1->addItem(r.value(0).toString());
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("查询失败：") + e.message());
        return;
    }
    // An empty list is not shown; the message tells the user to type the serial instead.
    if (L1->count() == 0) {
        MainWindow::ShowInfo(m_productName + QStringLiteral("-进仓条码不存在，请直接录入~!"));
        return;
    }
    L1->setVisible(true);
}

// Only copies the serial into the field. Nothing goes out until the user confirms with the button
// or Enter, which runs takeOut and its checks.
void SerialRegisterDialog::L1DblClick()
{
    if (QListWidgetItem *item = L1->currentItem())
        a3->setText(item->text());
    L1->setVisible(false);
    a3->setFocus();
}

// Builds the condition from the chosen kind and status, with the typed text always bound as :t,
// and opens q2 with it. That in turn refreshes the detail labels through queryRowChanged.
void SerialRegisterDialog::runQuery()
{
    const QString kind = f1->currentText();
    if (kind.isEmpty())
        return;
    const QString text = f2->text();
    QString condition;
    P params;
    if (kind == QStringLiteral("按商品类别查询")) {
        // The escape character named here has to agree with the one containsPattern uses, or a
        // typed wildcard would not be matched as plain text.
        condition = QStringLiteral("类别 like :t escape '!' ");
        params = {{QStringLiteral("t"), containsPattern(text)}};
    } else if (kind == QStringLiteral("按商品名称查询")) {
        condition = QStringLiteral("品名 like :t escape '!' ");
        params = {{QStringLiteral("t"), containsPattern(text)}};
    } else if (kind == QStringLiteral("按条码序号查询")) {
        // A serial is compared whole, so part of one finds nothing. That is also why f2Change does
        // not query while a serial is being typed.
        condition = QStringLiteral("条形码 = :t ");
        params = {{QStringLiteral("t"), text}};
    } else {
        // The brackets are needed because a status condition may follow: without them, "and 完成=0"
        // would bind to the 销售单号 test only, and finished rows matching by 采购单号 would appear.
        condition = QStringLiteral("(采购单号 like :t escape '!' or 销售单号 like :t escape '!') ");
        params = {{QStringLiteral("t"), containsPattern(text)}};
    }
    const QString status = f3->currentText();
    // 全部 matches neither branch and so adds no condition.
    if (status == QStringLiteral("已完成"))
        condition += QStringLiteral(" and 完成<>0 ");
    else if (status == QStringLiteral("未完成"))
        condition += QStringLiteral(" and 完成=0 ");
    try {
        DM()->OpenSQL(q2, QStringLiteral(" select * from 商品条码库详细视图 where ") + condition +
                              QStringLiteral(" order by 完成,类别"),
                      params);
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("查询失败：") + e.message());
    }
}

// Queries at each change of the text, except in internet mode and for serials, where the user must
// press Enter or the button.
void SerialRegisterDialog::f2Change()
{
    if (session().gRunMode == QStringLiteral("互联网") || f1->currentText() == QStringLiteral("按条码序号查询"))
        return;
    runQuery();
}

// Shows the two document numbers of the current row, then looks up date and partner for each. The
// labels are cleared first, so a missing document or a failed lookup leaves blanks and not the
// details of the previous row.
void SerialRegisterDialog::queryRowChanged()
{
    const bool hasRow = q2->isOpen() && !q2->isEmpty();
    const QString in = hasRow ? q2->fieldByName(QStringLiteral("采购单号")).asString() : QString();
    const QString out = hasRow ? q2->fieldByName(QStringLiteral("销售单号")).asString() : QString();
    inNo->setText(in);
    outNo->setText(out);
    inDate->clear();
    supplier->clear();
    outDate->clear();
    customer->clear();
    try {
        Db &db = DM()->main();
        if (isDocumentNo(in)) {
            const DbRows r = db.select(QStringLiteral("select 进货日期,名称 from 进货主表视图 where 进货单号=:a"),
                                       {{QStringLiteral("a"), in}});
            // A number this view does not hold leaves date and supplier blank, while the number
            // itself stays visible.
            if (!r.isEmpty()) {
                inDate->setText(dateText(r.rows[0].value(0)));
                supplier->setText(r.rows[0].value(1).toString());
            }
        }
        if (isDocumentNo(out)) {
            const DbRows r = db.select(QStringLiteral("select 销售日期,名称 from 销售主表视图  where 销售单号=:a"),
                                       {{QStringLiteral("a"), out}});
            if (!r.isEmpty()) {
                outDate->setText(dateText(r.rows[0].value(0)));
                customer->setText(r.rows[0].value(1).toString());
            }
        }
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("查询失败：") + e.message());
    }
}

// Works on the current row of q2 and does nothing when the list is closed or empty; openOutgoing
// does the same with the other number.
void SerialRegisterDialog::openIncoming()
{
    if (q2->isOpen() && !q2->isEmpty())
        DocumentOpener::OpenDocument(q2->fieldByName(QStringLiteral("采购单号")).asString());
}

void SerialRegisterDialog::openOutgoing()
{
    if (q2->isOpen() && !q2->isEmpty())
        DocumentOpener::OpenDocument(q2->fieldByName(QStringLiteral("销售单号")).asString());
}

}  // namespace tavk

#include "moc_serial_register_dialog.cpp"
