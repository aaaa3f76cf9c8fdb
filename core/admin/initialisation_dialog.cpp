/*
 * Clears the books down to the master data the user ticks, takes the initialised mark off again,
 * or backs the main database up to a file. FormShow ticks k7 and shows the state; from then on the
 * click handlers keep k7 and the boxes k1 to k6 opposed. runClick copies k1 to k6 into a
 * KeepOptions for initialiseData, but refuses while the mark is set, so restoreClick has to come
 * first on books already started. After a successful run the function held by programEnd ends the
 * application. Database calls run inside runShowingErrors, whose result tells the click handlers
 * whether to go on.
 */
#include "core/admin/initialisation_dialog.h"

#include "core/shell/admin_widgets.h"
#include "core/services/data_initialisation.h"
#include "core/services/database_backup.h"
#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/desktop.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

// Returns a reference to one shared function, so setProgramEnd can assign to it and runClick calls
// whatever was set last.
std::function<void()> &programEnd()
{
    // exit() only asks the event loop to stop, so runClick still returns normally after calling
    // this.
    static std::function<void()> end = [] { QApplication::exit(0); };
    return end;
}

}  // namespace

// An empty function must not be passed: runClick calls the stored one unchecked, and calling an
// empty std::function throws.
void InitialisationDialog::setProgramEnd(std::function<void()> end) { programEnd() = std::move(end); }

InitialisationDialog::InitialisationDialog(QWidget *parent) : FirstShow<QDialog>(parent)
{
    setObjectName(QStringLiteral("ZQtywfrm"));
    setWindowTitle(QStringLiteral("系统数据初始化和局部删除数据"));
    resize(640, 420);

    // adminToolbar hands its layout back through this pointer, so the state label and the stretch
    // can follow the buttons.
    QHBoxLayout *tools = nullptr;
    toolbar = adminToolbar(this,
        {{&bBackup, "bBackup", QStringLiteral("备份数据库")},
         {&bRestore, "bRestore", QStringLiteral("恢复初始化设置")},
         {&bRun, "bRun", QStringLiteral("执行初始化操作")},
         {&bExit, "bExit", QStringLiteral("退出")}}, &tools);
    status = named<QLabel>(toolbar, "status");
    tools->addWidget(status);
    tools->addStretch();

    auto *group = new QGroupBox(QStringLiteral("请选择你要保留的数据"), this);
    auto *g = new QVBoxLayout(group);
    auto box = [&](const char *name, const QString &text) {
        auto *c = named<QCheckBox>(group, name, text);
        g->addWidget(c);
        return c;
    };
    k1 = box("k1", QStringLiteral("商品资料"));
    k2 = box("k2", QStringLiteral("客户资料"));
    k3 = box("k3", QStringLiteral("供货商资料"));
    k4 = box("k4", QStringLiteral("企业体系-选择此项可以保留所有分机构、部门、职位设置等（员工资料须选取此项）"));
    k5 = box("k5", QStringLiteral("员工资料"));
    k6 = box("k6", QStringLiteral("联系资料"));
    k7 = box("k7", QStringLiteral("全部不选取，删除所有资料重新做账（所有数据将不保留需重新录入）"));
    auto *warning = new QLabel(QStringLiteral("重要提示：执行初始化操作将会删除所有以前的业务数据，请慎重选择。"), this);
    warning->setStyleSheet(QStringLiteral("color: red;"));

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(toolbar);
    // The tool bar runs to the edges; the choices and the warning keep a
    // margin so their first characters aren't cut.
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 4, 8, 8);
    body->addWidget(group);
    body->addWidget(warning);
    body->addStretch();
    lay->addLayout(body);

    // These connect to clicked, which setChecked() does not emit. The handlers can therefore
    // change each other's boxes without setting one another off.
    for (QCheckBox *c : {k1, k2, k3, k4, k5, k6})
        connect(c, &QCheckBox::clicked, this, [this] { keepClicked(); });
    // Unticking k7 changes nothing else, so all seven boxes can be clear. runClick does not read
    // k7, so that state also means keep nothing.
    connect(k7, &QCheckBox::clicked, this, [this] {
        if (k7->isChecked())
            for (QCheckBox *c : {k1, k2, k3, k4, k5, k6})
                c->setChecked(false);
    });
    connect(bBackup, &QPushButton::clicked, this, [this] { backupClick(); });
    connect(bRestore, &QPushButton::clicked, this, [this] { restoreClick(); });
    connect(bRun, &QPushButton::clicked, this, [this] { runClick(); });
    connect(bExit, &QPushButton::clicked, this, &QDialog::reject);
}

void InitialisationDialog::FormShow()
{
    MainWindow::StyleToolbar(toolbar);
    k7->setChecked(true);
    showState();
}

void InitialisationDialog::showState()
{
    // When the read fails, the label keeps the text it had.
    runShowingErrors(QStringLiteral("读取系统资料失败"), [&] {
        status->setText(dataInitialised(DM()->main()) ? QStringLiteral("系统已经初此化") : QStringLiteral("系统可执行初此化"));
    });
}

// Ticking k5 alone also ticks k4 and clears k7. Unticking k4 while k5 is ticked puts k4 straight
// back, so k5 has to be cleared first.
void InitialisationDialog::keepClicked()
{
    bool any = false;
    for (QCheckBox *c : {k1, k2, k3, k4, k5, k6})
        any = any || c->isChecked();
    // Employees need their departments.
    if (k5->isChecked())
        k4->setChecked(true);
    // Clearing the last of the six does not tick k7 again.
    if (any)
        k7->setChecked(false);
}

void InitialisationDialog::runClick()
{
    // Only the administrator clears data, whoever opened the dialog.
    if (session().gOperatorId != 1) {
        MainWindow::ShowInfo(QStringLiteral("本操作须是系统管理员才能进入，操作取消！"));
        return;
    }
    bool done = false;
    // A failed read leaves done at false, which would look like books not yet started, so it has
    // to stop here.
    if (!runShowingErrors(QStringLiteral("读取系统资料失败"), [&] { done = dataInitialised(DM()->main()); }))
        return;
    if (done) {
        MainWindow::ShowInfo(QStringLiteral("已建账，如需重新初始或删除数据，请先由系统管理员恢复初始化设置~!"));
        return;
    }
    Messages &m = desktop().messages();
    if (!m.question(QStringLiteral("警告!"), QStringLiteral("确实要进行期初建账删除数据吗?")))
        return;
    if (!m.question(QStringLiteral("警告!"), QStringLiteral("确定后除保留选项外的所有数据将会删除，请再次确认?")))
        return;
    KeepOptions keep;
    keep.products = k1->isChecked();
    keep.customers = k2->isChecked();
    keep.suppliers = k3->isChecked();
    keep.company = k4->isChecked();
    keep.employees = k5->isChecked();
    keep.contacts = k6->isChecked();
    const bool ok = runShowingErrors(QStringLiteral("期初建账没有完成，数据没有改变"),
                                     [&] { initialiseData(DM()->main(), keep); });
    if (!ok) {
        showState();
        return;
    }
    MainWindow::ShowInfo(QStringLiteral("期初建账完成，祝你生意兴隆，一本万利!---系统自动关闭，请重新登陆!"));
    programEnd()();
}

void InitialisationDialog::restoreClick()
{
    if (session().gOperatorId != 1) {
        MainWindow::ShowInfo(QStringLiteral("本操作须是系统管理员才能进入，操作取消！"));
        return;
    }
    // Takes off the mark that makes runClick refuse; the label is then read afresh from the
    // database.
    if (!runShowingErrors(QStringLiteral("初始化设置没有恢复"), [&] { clearInitialisedMark(DM()->main()); }))
        return;
    showState();
    MainWindow::ShowInfo(QStringLiteral("初始化设置恢复成功，可以重新执行数据初始删除数据!"));
}

void InitialisationDialog::backupClick()
{
    if (session().gRunMode == QStringLiteral("互联网")) {
        MainWindow::ShowInfo(QStringLiteral("互联网主机会每天自动备份,请客户放心使用~！!"));
        return;
    }
    FileDialogRequest request;
    request.title = QStringLiteral("备份数据库");
    request.filter = QStringLiteral("bak(*.bak)|*.bak");
    request.defaultSuffix = QStringLiteral("bak");
    request.fileName = session().gTodayText;
    const QString file = desktop().fileDialogs().saveFileName(request);
    // An empty name means no file was chosen, and nothing is written or logged.
    if (file.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = runShowingErrors(QStringLiteral("数据库备份失败"), [&] { backupDatabase(DM()->main(), file); });
    // Restored before ok is tested, so a failed backup does not leave the wait cursor on.
    QApplication::restoreOverrideCursor();
    if (!ok)
        return;
    MainWindow::LogOperation(QStringLiteral("管理软件系统备份"));
    MainWindow::ShowInfo(QStringLiteral("数据库备份成功!"));
}

}  // namespace tavk

#include "moc_initialisation_dialog.cpp"
