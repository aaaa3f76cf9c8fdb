// Helpers of the login dialog that the screens call: background textures
// and pictures, the audit toggle of the document screens, grid export and
// grid / window printing, and the alert counters of the navigation screens.
#include "core/shell/login_dialog.h"

#include "core/services/data_module.h"
#include "core/shell/grid_export.h"
#include "core/shell/main_window.h"
#include "core/services/paths.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/grid_print.h"
#include "platform/print_device.h"
#include "platform/report_engine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>

namespace tavk {

namespace {

// The picture tiled over the widget's background; skipped when missing.
void loadTexture(QWidget *background, const QString &fileName)
{
    if (!background)
        return;
    // The two parts are joined as they are, so imageDir() has to end in a separator.
    const QPixmap texture(imageDir() + fileName);
    if (texture.isNull())
        return;
    QPalette pal = background->palette();
    pal.setBrush(QPalette::Window, QBrush(texture));
    background->setPalette(pal);
    // A child widget does not paint its Window brush unless this is set, and the texture would
    // stay unseen.
    background->setAutoFillBackground(true);
}

// Grid and window previews go to the main window's print device, so tests
// capture them with the template prints.
void withPrintDevice(const std::function<void(PrintDevice &)> &f)
{
    // The device is only lent: the fallback lives on the stack, so f must not keep the reference.
    // f runs before this function returns, which is why callers may capture their locals by
    // reference.
    if (MainWindow *w = Mainfrm()) {
        f(w->Report1().printDevice());
    } else {
        QtPrintDevice device;
        f(device);
    }
}

}  // namespace

void LoginDialog::LoadTexture(QWidget *background) { loadTexture(background, QStringLiteral("dxbt.bmp")); }
void LoginDialog::LoadTexture1(QWidget *background) { loadTexture(background, QStringLiteral("dxbt-1.bmp")); }
void LoginDialog::LoadTexture2(QWidget *background) { loadTexture(background, QStringLiteral("dxbt-2.bmp")); }

void LoginDialog::LoadImage(QLabel *image, const QString &fileName)
{
    if (!image)
        return;
    const QPixmap picture(imageDir() + fileName);
    if (!picture.isNull())
        image->setPixmap(picture);
}

// Flips the audit state of document no in 财_审核. The table is not touched until the right, the
// screen's state, the record's existence and the user's answer are settled, and the stamp and log
// follow only a finished update. A DbError is not caught here and goes to the caller.
void LoginDialog::ToggleAudit(const QString &no, QWidget *stampButton, QWidget *addButton)
{
    // Rights can be taken away: an operator without right 12 can't audit.
    if (!HasRight(12))
        return;
    // The cast gives null for a null pointer as well as for a widget of another class, and both
    // end the call quietly. The button's caption serves as the screen's state, so changing that
    // text would stop auditing.
    auto *add = qobject_cast<QAbstractButton *>(addButton);
    if (!add || add->text() != QStringLiteral("新增"))
        return;  // the screen is adding or modifying
    Session &s = session();
    s.gParamText = no;
    Db &db = DM()->main();
    const DbParamList byNo{{QStringLiteral("b"), no}};
    const DbRows rows = db.select(QStringLiteral("select 审核 from 财_审核 where 单号=:b"), byNo);
    if (rows.isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("审核单库没有本业务单据资料，请检查~~！"));
        return;
    }
    // Audited is stored as -1 and not audited as 0, hence the test for nonzero rather than for 1.
    const bool audited = Db::fromDb(rows.rows.first().first()).toInt() != 0;
    // Parameter a goes to 审核人 in both directions, so after an un-audit the column names the
    // operator who undid it.
    const DbParamList params{{QStringLiteral("a"), s.gOperatorId}, {QStringLiteral("b"), no}};
    if (!audited) {
        if (MainWindow::AskDeclined(QStringLiteral("是否审核单据-") + no +
                                  QStringLiteral("-?审核后所有人员不能更改或删除，如需变动需执行单据反审核!")))
            return;
        db.exec(QStringLiteral("update 财_审核 set 审核=-1,审核人=:a where 单号=:b"), params);
        MainWindow::ShowInfo(QStringLiteral("业务单据-单号：") + no + QStringLiteral(" 审核成功~！"));
        MainWindow::ShowAuditStamp(stampButton, no);
        MainWindow::LogOperation(QStringLiteral("审核业务单据-") + no);
    } else {
        if (MainWindow::AskDeclined(QStringLiteral("是否执行单据-") + no + QStringLiteral("-反审核?")))
            return;
        db.exec(QStringLiteral("update 财_审核 set 审核=0,审核人=:a where 单号=:b"), params);
        MainWindow::ShowInfo(QStringLiteral("业务单据-单号：") + no + QStringLiteral(" 反审核成功~！"));
        MainWindow::ShowAuditStamp(stampButton, no);
        MainWindow::LogOperation(QStringLiteral("反审核业务单据-") + no);
    }
}

// False covers an unknown kind, a null grid, an empty path from the file dialog and a failed
// write; only the last shows a message here.
bool LoginDialog::ExportGrid(int kind, const QString &title, DataGrid *grid)
{
    if ((kind != 1 && kind != 2) || !grid)
        return false;
    const bool excel = kind == 1;
    const QString suffix = excel ? QStringLiteral("xlsx") : QStringLiteral("htm");
    FileDialogRequest request;
    request.title = QStringLiteral("导出数据");
    request.filter = excel ? QStringLiteral("Microsoft Excel 工作簿 (*.xlsx)|*.xlsx")
                           : QStringLiteral("HTML File (*.htm; *.html)|*.htm");
    // Cleaned as a whole, so a slash in gTodayText is replaced too: title "a/b" and day text "c"
    // with kind 2 propose "a-bc.htm". The writers get the title uncleaned and treat it in their
    // own ways.
    request.fileName = safeFileName(title + session().gTodayText + QLatin1Char('.') + suffix);
    request.defaultSuffix = suffix;
    const QString path = desktop().fileDialogs().saveFileName(request);
    if (path.isEmpty())
        return false;
    QString error;
    const bool ok = excel ? writeGridXlsx(*grid, path, title, &error) : writeGridHtml(*grid, path, title, &error);
    if (!ok)
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("导出数据失败：") + error);
    else
        desktop().messages().information(QStringLiteral("温馨提示 "),
                                         QStringLiteral("数据已导出到：\n") + QDir::toNativeSeparators(path));
    return ok;
}

void LoginDialog::PrintGrid(DataGrid *grid)
{
    if (!grid)
        return;
    GridPrintOptions options;
    options.title = grid->window()->windowTitle();
    // One entry for each model column, hidden ones included, so that an entry's place is its
    // column number.
    if (grid->model()->hasFooter()) {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            options.footer << grid->footerText(c);
    }
    withPrintDevice([&](PrintDevice &device) { previewGrid(device, *grid->view(), options); });
}

void LoginDialog::PrintForm(QWidget *form)
{
    if (!form)
        return;
    withPrintDevice([&](PrintDevice &device) { previewWidget(device, *form, form->windowTitle()); });
}

// The query must stand on a row. With the caption "Due", a count of 3 and the unit "items" the
// label reads "Due 3 items" in red.
void LoginDialog::ShowAlertCount(DataSet *query, const QString &fieldName, const QString &caption, QLabel *label,
                               const QString &unit)
{
    if (!query || !label)
        return;
    const int n = query->fieldByName(fieldName).asInt();
    label->setText(caption + QLatin1Char(' ') + QString::number(n) + QLatin1Char(' ') + unit);
    QPalette pal = label->palette();
    // A count of 0 takes the application's colour and not the label's own, which may still be red
    // from an earlier call.
    pal.setColor(QPalette::WindowText, n != 0 ? QColor(Qt::red) : QApplication::palette(label).color(QPalette::WindowText));
    label->setPalette(pal);
}

}  // namespace tavk
