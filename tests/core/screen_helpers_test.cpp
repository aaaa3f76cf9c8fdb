/*
 * Runs the static helpers that screens share on MainWindow and LoginDialog, and checks what they
 * leave behind in buttons, datasets, files, print jobs and tables. The helpers read the global
 * session instead of taking everything as arguments, so each test class resets it in init() and a
 * test sets the fields it needs before the call. Message boxes and file dialogs are answered by a
 * TestDesktop, whose answers must be queued before the helper that raises the box is called.
 * Printing goes to a FakePrintDevice that records jobs for inspection. The last class also
 * publishes a DataModule on a newly made database, through which the helpers read and write.
 */
#include "core/services/data_module.h"
#include "platform/form_kit.h"
#include "core/shell/grid_export.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/services/paths.h"
#include "core/shell/screen_registry.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/print_device_fake.h"
#include "platform/report_engine.h"
#include "tests/common/testdb.h"
#include "tests/common/testhome.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/test_values.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace tavk;

namespace {



using test::rgbImage;
using test::stampImage;
// The file name is joined directly to printDir(), which therefore has to end in a separator. A
// file that cannot be loaded gives a null image, not an error.
QImage printFolderImage(const char *file) { return rgbImage(QImage(printDir() + QLatin1String(file))); }

// The palette answers for the button's current state, so a disabled button would give its disabled
// colour instead of the one the helper set.
QColor captionColor(const QPushButton &b) { return b.palette().color(QPalette::ButtonText); }

}  // namespace

// Helpers that need no database.
class ScreenHelpersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so a form
    // mode or caller code set by one case cannot reach the next.
    void init() { resetSession(); }

    // The first-level characters of GB2312 are sorted by pinyin, so a letter covers an unbroken
    // run of codes. The boundary rows put neighbours from two runs side by side, where a limit
    // that is off by one shows up. Characters outside the first level add nothing to the result,
    // while ASCII passes through with its case, digits and blanks: "A公司1" gives A, then G and S,
    // then 1.
    void pinyinInitials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascii and level 1") << "A公司1" << "AGS1";
        QTest::newRow("first code of A") << "啊" << "A";
        QTest::newRow("A|B boundary") << "澳芭" << "AB";
        QTest::newRow("H|J boundary (no I)") << "祸击" << "HJ";
        QTest::newRow("N|O|P boundaries") << "哦欧沤啪" << "NOOP";
        QTest::newRow("T|W boundary (no U, V)") << "唾挖" << "TW";
        QTest::newRow("Y|Z and the last code") << "孕匝座" << "YZZ";
        QTest::newRow("level 2 dropped") << "亍x" << "x";
        QTest::newRow("full-width punctuation dropped") << "好，的" << "HD";
        QTest::newRow("GBK extension dropped") << "丂7" << "7";
        QTest::newRow("outside GBK dropped") << "€1😀" << "1";
        QTest::newRow("ascii copied as is") << "ab-12 " << "ab-12 ";
    }
    void pinyinInitials()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QString result = "前";  // appended to, never replaced
        MainWindow::GetPinyinInitials(text, result);
        QCOMPARE(result, "前" + expected);
    }

    // Values travel as text so that a tie such as 2.345 reaches Money as a decimal, not as a
    // nearby binary double. The 2.3449 row catches rounding in two steps: going to 2.345 first and
    // then to two places would give 2.35.
    void roundMoney_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("half up") << "2.345" << "2.35";
        QTest::newRow("negative half away from zero") << "-2.345" << "-2.35";
        QTest::newRow("below half") << "2.3449" << "2.34";
        QTest::newRow("smallest half") << "0.005" << "0.01";
        QTest::newRow("whole") << "7" << "7.00";
    }
    void roundMoney()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // Both sides are printed with four decimals so that leftover digits show: an unrounded
        // 2.345 would read 2.3450 against the expected 2.3500.
        QCOMPARE(MainWindow::RoundMoney(Money::fromString(value)).toString(4), Money::fromString(expected).toString(4));
    }

    // One set of buttons is carried through modes 0, 5 and 1 in that order. Mode 5 has to come
    // while the bar still shows the red editing captions, because on a fresh bar "left alone" and
    // "reset to normal" would look the same. Mode 1 then has to undo everything mode 0 did.
    void editButtonsFollowFormMode()
    {
        QPushButton add("新增"), modify("修改"), other("删除");
        session().gFormMode = 0;
        MainWindow::SetEditButtons1(&add, &modify, &other);
        QCOMPARE(add.text(), QString("确定"));
        QCOMPARE(modify.text(), QString("取消"));
        QCOMPARE(captionColor(add), QColor(Qt::red));
        QCOMPARE(captionColor(modify), QColor(Qt::red));
        QVERIFY(!other.isEnabled());

        // Any other mode leaves the bar exactly as it is.
        session().gFormMode = 5;
        MainWindow::SetEditButtons1(&add, &modify, &other);
        QCOMPARE(add.text(), QString("确定"));
        QCOMPARE(modify.text(), QString("取消"));
        QCOMPARE(captionColor(add), QColor(Qt::red));
        QVERIFY(!other.isEnabled());

        session().gFormMode = 1;
        MainWindow::SetEditButtons1(&add, &modify, &other);
        QCOMPARE(add.text(), QString("新增"));
        QCOMPARE(modify.text(), QString("修改"));
        QCOMPARE(captionColor(add), QColor(Qt::black));
        QCOMPARE(captionColor(modify), QColor(Qt::black));
        QVERIFY(other.isEnabled());

        // The four-button bar disables all four.
        QPushButton o1, o2, o3, o4;
        // Back to 0, as the step before left the mode at 1, which enables the buttons. New buttons
        // start enabled, so finding them disabled proves the call reached each of the four.
        session().gFormMode = 0;
        MainWindow::SetEditButtons4(&add, &modify, &o1, &o2, &o3, &o4);
        for (QPushButton *b : {&o1, &o2, &o3, &o4})
            QVERIFY(!b->isEnabled());
    }

    // Landing on the first or last record is silent; the box comes only from a step that would go
    // past it. With two records, the move from 1 to 2 shows nothing, and the next NextRecord
    // raises the box and leaves recNo() at 2.
    void recordNavigationStopsAtTheEnds()
    {
        test::TestDesktop desk;
        DataSet ds;
        ds.setMode(DataSet::Unconnected);
        ds.addField("n", FieldType::Integer);
        ds.open();
        for (int i = 1; i <= 2; ++i) {
            ds.append();
            ds.setValue("n", i);
            ds.post();
        }
        // Starts from record 1, whatever position the appends left the cursor in.
        ds.first();
        desk.messages().expectInformation("已经是最上一条记录~!");
        MainWindow::PriorRecord(&ds);
        QCOMPARE(ds.recNo(), 1);
        MainWindow::NextRecord(&ds);
        QCOMPARE(ds.recNo(), 2);
        desk.messages().expectInformation("已经是最后一条记录~!");
        MainWindow::NextRecord(&ds);
        QCOMPARE(ds.recNo(), 2);
        MainWindow::PriorRecord(&ds);
        QCOMPARE(ds.recNo(), 1);
    }

    // True means "stop, there is nothing to work on", and it comes together with the box. A closed
    // dataset answers false without a box, so false does not prove that there is a record.
    void checkEmptyOnlyForAnOpenEmptyDataSet()
    {
        test::TestDesktop desk;
        DataSet ds;
        ds.setMode(DataSet::Unconnected);
        ds.addField("n", FieldType::Integer);
        QVERIFY(!MainWindow::CheckEmpty(&ds));  // closed: the caller goes on
        ds.open();
        desk.messages().expect(MessageKind::Information, "没有数据可以进行操作,请先输入数据!", MessageAnswer::Ok, "温馨提示 ");
        QVERIFY(MainWindow::CheckEmpty(&ds));
        ds.append();
        ds.setValue("n", 1);
        ds.post();
        QVERIFY(!MainWindow::CheckEmpty(&ds));
    }

    // The two helpers answer in opposite senses: AskDeclined() is true when the user says No, so a
    // caller can return on true, while ConfirmDelete() is true on Yes. The replies are used up in
    // the order they are queued, which is why the same question can first get No and then Yes.
    void questionBoxes()
    {
        test::TestDesktop desk;
        desk.messages()
            .expect(MessageKind::Question, "保存吗", MessageAnswer::No, "操作提示")
            .expect(MessageKind::Question, "保存吗", MessageAnswer::Yes, "操作提示")
            .expect(MessageKind::Question, "数据被删除后将不能恢复", MessageAnswer::Yes, "警告!");
        QVERIFY(MainWindow::AskDeclined("保存吗"));
        QVERIFY(!MainWindow::AskDeclined("保存吗"));
        QVERIFY(MainWindow::ConfirmDelete());
    }

    // The dialog opens only while the document is edited; the caller code
    // is set before it shows.
    void quickNewProductOnlyWhileEditing()
    {
        test::TestDesktop desk;
        int shown = 0;
        int callerSeen = -1;
        // The factory writes to shown and callerSeen through references to locals, so its
        // registration must not outlive this function.
        screenRegistry().registerFactory("TproPFfrm", [&](QWidget *parent) -> QWidget * {
            auto *dlg = new QDialog(parent);
            dlg->setAttribute(Qt::WA_DeleteOnClose);
            ++shown;
            callerSeen = session().gNewProductCaller;
            // Armed before the dialog is handed back, because a modal dialog holds up the caller
            // until it closes; the reject() is what lets ShowQuickNewProduct() return.
            test::whenModal<QDialog>(dlg, [](QDialog *d) { d->reject(); });
            return dlg;
        });
        QPushButton add("新增");
        // The caption of the add button carries the state: "新增" means the document is not being
        // edited, "确定" means it is, the same captions SetEditButtons1() sets. Here the call must
        // neither build the dialog nor touch the caller code, which stays at 0.
        MainWindow::ShowQuickNewProduct(&add, 7);
        QCOMPARE(shown, 0);
        QCOMPARE(session().gNewProductCaller, 0);
        add.setText("确定");
        MainWindow::ShowQuickNewProduct(&add, 7);
        QCOMPARE(shown, 1);
        // callerSeen was copied while the factory ran, so 7 here shows that the code was already
        // in the session when the dialog was built, not merely after it closed.
        QCOMPARE(callerSeen, 7);
        screenRegistry().unregisterFactory("TproPFfrm");
    }

    // Forms are looked up by the class name of the widget inside the sub-window. A match is
    // restored if minimized and made active; a class that is not open, or an empty name, gives
    // false.
    void activateOpenFormByClass()
    {
        test::TestDesktop desk;
        MainWindow w;
        w.show();
        QVERIFY(!w.ActivateOpenForm("QTextEdit"));
        auto *editor = new QTextEdit;
        QMdiSubWindow *sub = w.mdiArea()->addSubWindow(editor);
        // The editor is minimized and another window is shown after it, so the later checks pass
        // only if ActivateOpenForm() both restores the window and brings it forward.
        sub->showMinimized();
        auto *other = new QLineEdit;
        w.mdiArea()->addSubWindow(other)->show();
        QVERIFY(w.ActivateOpenForm("QTextEdit"));
        QVERIFY(!sub->isMinimized());
        QCOMPARE(w.mdiArea()->activeSubWindow(), sub);
        QVERIFY(!w.ActivateOpenForm("QComboBox"));
        QVERIFY(!w.ActivateOpenForm(QString()));
    }

    // The page name is appended to the base as it stands, so gHelpBaseUrl has to end in a slash.
    void webPageOpensInTheBrowser()
    {
        test::TestDesktop desk;
        session().gHelpBaseUrl = "http://help.example/";
        MainWindow::ShowWebPage("sell.htm");
        QCOMPARE(desk.shell().openedUrls(), QList<QUrl>{QUrl("http://help.example/sell.htm")});
    }

    void jpegStart()
    {
        // The lengths are passed explicitly because the data contains zero bytes, at which a plain
        // C string would end. The pair FF D8 starts at index 2 here. In the next case FF and D8
        // both occur but not side by side, so the answer is -1, the same as for empty data.
        QCOMPARE(MainWindow::FindJpegStart(QByteArray("\x00\x01\xFF\xD8\xFF\xE0", 6)), 2);
        QCOMPARE(MainWindow::FindJpegStart(QByteArray("\xFF\x00\xD8", 3)), -1);
        QCOMPARE(MainWindow::FindJpegStart(QByteArray()), -1);
    }

    // The form table puts each caption left of its box, a button beside its
    // box, a wide cell over the columns it spans, and skips empty places.
    void formTableLaysOutCaptionsAndBoxes()
    {
        QWidget form;
        auto *grid = new QGridLayout(&form);
        auto *a = named<QLineEdit>(&form, "E_a");
        auto *b = named<QLineEdit>(&form, "E_b");
        auto *pick = named<QPushButton>(&form, "pick", "...");
        auto *wide = named<QLineEdit>(&form, "E_memo");
        auto *d = namedDate(&form, "E_date");
        // Each place in a row takes two grid columns, the caption at 2n and the box at 2n + 1, so
        // the second place uses columns 2 and 3. An empty place still uses up its two columns,
        // which keeps "客户" at column 2. A cell two places wide covers four columns; its caption
        // takes one and the box spans the other three.
        layOutForm(grid, &form,
                   {{{"编号", a}, {"日期", d}},
                    {{}, {"客户", b, pick}},
                    {{"备注", wide, nullptr, 2}}});
        QCOMPARE(form.findChild<QLineEdit *>("E_b"), b);
        QCOMPARE(pick->text(), "...");
        QCOMPARE(d->displayFormat(), "yyyy-MM-dd");

        // Gives an empty string for a vacant cell or one that holds no label, so a misplaced
        // caption ends in a failed comparison and not in a null pointer.
        auto captionAt = [&](int row, int col) {
            auto *item = grid->itemAtPosition(row, col);
            auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
            return label ? label->text() : QString();
        };
        auto widgetAt = [&](int row, int col) {
            auto *item = grid->itemAtPosition(row, col);
            return item ? item->widget() : nullptr;
        };
        QCOMPARE(captionAt(0, 0), "编号");
        QCOMPARE(widgetAt(0, 1), a);
        QCOMPARE(captionAt(0, 2), "日期");
        QCOMPARE(widgetAt(0, 3), d);
        QVERIFY(!grid->itemAtPosition(1, 0));  // the empty place
        QCOMPARE(captionAt(1, 2), "客户");
        // A box with a button shares one grid cell through a nested layout, so the cell holds a
        // layout where the others hold a widget. The box comes first and the button after it.
        auto *pair = grid->itemAtPosition(1, 3)->layout();
        QVERIFY(pair);
        QCOMPARE(pair->itemAt(0)->widget(), b);
        QCOMPARE(pair->itemAt(1)->widget(), pick);
        QCOMPARE(captionAt(2, 0), "备注");
        int row = 0, col = 0, rowSpan = 0, colSpan = 0;
        grid->getItemPosition(grid->indexOf(wide), &row, &col, &rowSpan, &colSpan);
        QCOMPARE(row, 2);
        QCOMPARE(col, 1);
        QCOMPARE(colSpan, 3);
    }
};

// Grid export and printing through templates.
class ScreenOutputTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Gives every session field that export and printing read a known value: the print variables,
    // the date used in file names and the template folder. gPrintDir ends in a slash because
    // template names are appended to it directly, and the folder is created here so that a test
    // can write a template into it.
    void init()
    {
        resetSession();
        Session &s = session();
        s.gMachineNo = 3;
        s.gOperatorName = "张三";
        s.gCompanyName = "好运商行";
        s.gDocPhone = "0755-1234";
        s.gDocAddress = "深圳市福田区";
        s.gTodayText = "2026-03-01";
        s.gPrintDir = test::tempDir() + "/print/";
        QDir().mkpath(s.gPrintDir);
    }

    // Kind 2 writes HTML. The grid is set up so that logical and screen order differ and one
    // column is hidden, which tells an export of what the user sees from one of the raw columns.
    void exportGridHtml()
    {
        test::TestDesktop desk;
        DataSet ds;
        fillLines(ds);
        DataGrid grid;
        setUpGrid(grid, ds);
        const QString path = test::tempDir() + "/export.htm";
        desk.fileDialogs().answerSave(path);
        // The user is told where the file went.
        desk.messages().expectInformation("数据已导出到：\n" + QDir::toNativeSeparators(path));
        QVERIFY(LoginDialog::ExportGrid(2, "收入/明细", &grid));

        const auto &call = desk.fileDialogs().calls().first();
        // The suggested name is the title, then gTodayText, then the suffix. A slash cannot stand
        // in a file name, so "收入/明细" is offered as "收入-明细". The dialog answer still decides where
        // the file goes, here export.htm.
        QCOMPARE(call.request.fileName, QString("收入-明细2026-03-01.htm"));
        QCOMPARE(call.request.defaultSuffix, QString("htm"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        // Visible columns in screen order; the hidden id is left out.
        QVERIFY(html.contains("<th>金额</th><th>品名</th></tr>"));
        QVERIFY(!html.contains("编号"));
        // The amount has the column's two decimals, 12.5 becoming 12.50, and the angle brackets in
        // the name are escaped so that a browser shows them as text instead of reading a tag.
        QVERIFY(html.contains("<td align=\"right\">12.50</td><td>&lt;螺丝&gt;</td>"));
        QVERIFY(html.contains("<td align=\"right\">3.00</td><td>垫片</td>"));
        // The footer row: the sum and the text.
        QVERIFY(html.contains("<tfoot>\n<tr><td align=\"right\">15.50</td><td>合计</td></tr>"));
    }

    // Kind 1 writes a workbook. Only its size and leading bytes are looked at, so this test does
    // not cover the cell contents.
    void exportGridExcel()
    {
        test::TestDesktop desk;
        DataSet ds;
        fillLines(ds);
        DataGrid grid;
        setUpGrid(grid, ds);
        const QString path = test::tempDir() + "/export.xlsx";
        desk.fileDialogs().answerSave(path);
        desk.messages().expectInformation("数据已导出到：");
        QVERIFY(LoginDialog::ExportGrid(1, "商品", &grid));
        QCOMPARE(desk.fileDialogs().calls().first().request.fileName, QString("商品2026-03-01.xlsx"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.size() > 100);
        QCOMPARE(f.read(4), QByteArray("PK\x03\x04", 4));  // a zip, as every .xlsx

        // Cancelled: nothing written; unknown kinds do nothing at all.
        desk.fileDialogs().answerSave(QString());
        QVERIFY(!LoginDialog::ExportGrid(1, "商品", &grid));
        QVERIFY(!LoginDialog::ExportGrid(3, "商品", &grid));
    }

    // Grouped by name, the name column leaves the grid for the group rows;
    // the file has no group rows, so every row keeps its name.
    void exportOfAGroupedGridKeepsTheGroupedColumn()
    {
        test::TestDesktop desk;
        DataSet ds;
        fillLines(ds);
        DataGrid grid;
        setUpGrid(grid, ds);
        grid.groupBy({"品名"});
        QVERIFY(grid.view()->horizontalHeader()->isSectionHidden(1));
        // These are logical column numbers in export order. Column 1, the name, is back although
        // its section is hidden, and it comes before column 2, the amount; column 0, hidden by
        // setUpGrid(), stays out. Without grouping the amount would come first, because its
        // section was moved there.
        QCOMPARE(exportedColumns(grid), (QList<int>{1, 2}));
        const QString path = test::tempDir() + "/grouped.htm";
        desk.fileDialogs().answerSave(path);
        desk.messages().expectInformation("数据已导出到：");
        QVERIFY(LoginDialog::ExportGrid(2, "分组", &grid));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        QVERIFY(html.contains("<th>品名</th><th>金额</th></tr>"));
        QVERIFY(html.contains("<td>&lt;螺丝&gt;</td><td align=\"right\">12.50</td>"));
        QVERIFY(html.contains("<td>垫片</td><td align=\"right\">3.00</td>"));
    }

    // Totals go into a workbook as numbers; texts that only hold a number
    // among words stay text.
    void footerNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("number");  // empty: text
        QTest::newRow("plain") << "15.50" << "15.5";
        QTest::newRow("yuan and thousands") << "￥1,234.00" << "1234";
        QTest::newRow("negative") << "-￥3.20" << "-3.2";
        QTest::newRow("words") << "合计" << "";
        QTest::newRow("count in words") << "发生业务= 3 单" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("double sign") << "--3" << "";
    }
    void footerNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QString, number);
        const std::optional<Money> n = footerNumber(text);
        if (number.isEmpty()) {
            QVERIFY(!n);
        } else {
            // QVERIFY leaves the function when it fails, so the value below is read only when
            // there is one.
            QVERIFY(n);
            // Compared as Money, so trailing zeros do not matter: "15.50" equals "15.5".
            QCOMPARE(*n, Money::fromString(number));
        }
    }

    void exportFailureIsReported()
    {
        test::TestDesktop desk;
        DataSet ds;
        fillLines(ds);
        DataGrid grid;
        setUpGrid(grid, ds);
        // The dialog accepts a path whose folder does not exist, so the failure comes from writing
        // the file and not from a cancelled dialog. It must end in an error box and a false
        // result.
        desk.fileDialogs().answerSave(test::tempDir() + "/no-such-folder/x.htm");
        desk.messages().expectError("导出数据失败");
        QVERIFY(!LoginDialog::ExportGrid(2, "商品", &grid));
    }

    // A template print hands over the template, the datasets under their
    // names and the six common variables, even when the screen adds none.
    void templatePrintCarriesCommonVariables()
    {
        test::TestDesktop desk;
        MainWindow w;
        auto device = std::make_shared<FakePrintDevice>();
        w.setPrintDevice(device);
        DataSet ds;
        fillLines(ds);

        // The second entry has a name but no dataset. It is still handed over, so the job lists
        // two datasets in the order given and a template can refer to both names.
        QVERIFY(w.printTemplate("产品配方表", {{&ds, "产品配方明细"}, {nullptr, "产品图像"}}, {}, false));
        QCOMPARE(device->jobs.size(), 1);
        // A reference into the job list: the next print appends to that list and may move its
        // elements, so c must not be used after it.
        const CapturedPrint &c = device->jobs.first();
        // The last argument of printTemplate() picks the mode: false gives the print dialog, true
        // opens the designer.
        QCOMPARE(c.mode, PrintMode::Dialog);
        QVERIFY(c.printed);
        QCOMPARE(c.job.templatePath, session().gPrintDir + "产品配方表.apt");
        QCOMPARE(c.job.datasets.size(), 2);
        QCOMPARE(c.job.datasets[0].name, QString("产品配方明细"));
        QCOMPARE(c.job.datasets[0].data->rowCount(), 2);
        QCOMPARE(c.job.datasets[1].name, QString("产品图像"));
        QList<QPair<QString, QString>> vars;
        for (const ReportVariable &v : c.job.variables)
            vars.append({v.name, v.value});
        const QList<QPair<QString, QString>> common{{"机器号", "3"},         {"操作员", "张三"},
                                                     {"公司名称", "好运商行"}, {"单据电话", "0755-1234"},
                                                     {"单据地址", "深圳市福田区"}, {"打印日期", "2026-03-01"}};
        QCOMPARE(vars, common);

        // The screen's variables come after them; a variable left from the
        // last print is gone.
        w.Report1().setVariable("旧变量", "x");
        QVERIFY(w.printTemplate("产品配方表", {{&ds, "产品配方明细"}}, {{"单据标题", "好运商行成品配方单"}}, false));
        const PrintJob &second = device->jobs.last().job;
        // Six common variables and the screen's one make 7. Had the planted "旧变量" survived, there
        // would be 8.
        QCOMPARE(second.variables.size(), 7);
        QCOMPARE(second.variables.last().name, QString("单据标题"));
        QCOMPARE(w.Report1().variable("旧变量"), QString());
    }

    // With the design flag set, the device gets one job in design mode and nothing counts as
    // printed. The template path and the datasets are prepared just as for a print.
    void designBoxOpensTheDesigner()
    {
        test::TestDesktop desk;
        MainWindow w;
        auto device = std::make_shared<FakePrintDevice>();
        w.setPrintDevice(device);
        DataSet ds;
        fillLines(ds);
        w.printTemplate("业务报价单", {{&ds, "报价明细"}}, {}, true);
        QCOMPARE(device->jobs.size(), 1);
        QCOMPARE(device->jobs.first().mode, PrintMode::Design);
        QVERIFY(device->printed().isEmpty());
        QCOMPARE(device->jobs.first().job.templatePath, session().gPrintDir + "业务报价单.apt");

        // The menu's designer works on what the engine still holds.
        w.designReport();
        // designReport() takes no arguments, so the dataset name seen in this second job can only
        // come from what printTemplate() left in the engine.
        QCOMPARE(device->jobs.size(), 2);
        QCOMPARE(device->jobs.last().mode, PrintMode::Design);
        QCOMPARE(device->jobs.last().job.datasets.first().name, QString("报价明细"));
    }

    // Without an installed printer the user gets a warning, the call returns false and nothing is
    // printed.
    void noPrinterWarns()
    {
        test::TestDesktop desk;
        MainWindow w;
        auto device = std::make_shared<FakePrintDevice>();
        device->printerInstalled = false;
        w.setPrintDevice(device);
        desk.messages().expect(MessageKind::Warning, "未安装打印机", MessageAnswer::Ok, "警告");
        QVERIFY(!w.printTemplate("Pos销售单1", {}, {}, false));
        QVERIFY(device->printed().isEmpty());
    }

    void brokenTemplateIsReported()
    {
        test::TestDesktop desk;
        MainWindow w;
        auto device = std::make_shared<FakePrintDevice>();
        w.setPrintDevice(device);
        QFile f(session().gPrintDir + "坏模板.apt");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a template");
        // Closing flushes the text to disk before printTemplate() reads the file.
        f.close();
        desk.messages().expectWarning("");
        QVERIFY(!w.printTemplate("坏模板", {}, {}, false));
        // Stricter than asking for printed jobs: a template that cannot be read must stop the call
        // before the device receives any job, even an unprinted one.
        QVERIFY(device->jobs.isEmpty());
    }

    void gridPrintPreviewsOnTheMainDevice()
    {
        test::TestDesktop desk;
        MainWindow w;
        // PrintGrid() is given only the grid and finds the print device through the global main
        // window, so the window has to be published before the call.
        setMainfrm(&w);
        auto device = std::make_shared<FakePrintDevice>();
        w.setPrintDevice(device);
        DataSet ds;
        fillLines(ds);
        DataGrid grid;
        setUpGrid(grid, ds);
        grid.setWindowTitle("商品清单");
        LoginDialog::PrintGrid(&grid);
        QCOMPARE(device->jobs.size(), 1);
        QCOMPARE(device->jobs.first().mode, PrintMode::Preview);
        // A grid print carries finished pages in the job's document, since no template is
        // involved.
        QVERIFY(!device->jobs.first().job.document.pages.isEmpty());
        // The window is a local of this test, so the global pointer must be cleared before it goes
        // out of scope.
        setMainfrm(nullptr);
    }

private:
    // Two rows chosen for what the exports have to prove: a name with angle brackets for the
    // escaping, and the amounts 12.5 and 3, which need padding to two decimals and add up to the
    // 15.50 in the footer.
    static void fillLines(DataSet &ds)
    {
        ds.setMode(DataSet::Unconnected);
        ds.addField("编号", FieldType::Integer);
        ds.addField("品名", FieldType::String);
        ds.addField("金额", FieldType::Money);
        ds.open();
        const QList<std::tuple<int, QString, QString>> rows{{1, "<螺丝>", "12.5"}, {2, "垫片", "3"}};
        for (const auto &[id, name, amount] : rows) {
            ds.append();
            ds.setValue("编号", id);
            ds.setValue("品名", name);
            ds.setValue("金额", Money::fromString(amount).toVariant());
            ds.post();
        }
    }

    // The id hidden, the amount moved before the name, footers on both.
    static void setUpGrid(DataGrid &grid, DataSet &ds)
    {
        GridColumn name = GridColumn::text("品名");
        name.footer = FooterKind::Text;
        name.footerText = "合计";
        grid.setColumns({GridColumn::text("编号"), name,
                         GridColumn::number("金额", "0.00", 80, FooterKind::Sum)});
        grid.setDataSet(&ds);
        // Hiding and moving work on header sections, which exist once the grid has its columns.
        // moveSection() takes screen positions; nothing has been moved yet, so position 2 is still
        // the amount, and it lands at 1 with the name after it.
        grid.view()->setColumnHidden(0, true);
        grid.view()->horizontalHeader()->moveSection(2, 1);
    }
};

// Helpers on the main database.
class ScreenHelpersDbTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The home is entered once for the whole class, whereas the database is made anew for each
    // test.
    void initTestCase() { m_home.enter(); }
    void cleanupTestCase() { m_home.leave(); }

    // setDM() publishes a plain pointer while m_dm keeps ownership. The helpers take the operator
    // from the session, so the log rows and audit marks below must show 李四 or 9.
    void init()
    {
        resetSession();
        m_db = test::freshMainDb();
        m_dm = std::make_unique<DataModule>();
        m_dm->Connection1 = m_db;
        setDM(m_dm.get());
        session().gOperatorName = "李四";
        session().gOperatorId = 9;
    }
    void cleanup()
    {
        // The global pointer is cleared before the module is destroyed, so nothing can reach it
        // afterwards; the test's own hold on the connection goes last.
        setDM(nullptr);
        m_dm.reset();
        m_db.reset();
    }

    // The limit counts bytes, with two for a Chinese character, and a character is never split.
    // Thirty characters make 60 bytes, of which 20 characters fill exactly 40. With a leading "X"
    // the text stops after 19, at 1 + 38 = 39 bytes.
    void logCutsAtFortyBytesOnACharacter()
    {
        test::TestDesktop desk;
        desk.clock().setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15)));
        const QString thirty = QString("审核业务单据").repeated(5);  // 30 Chinese characters
        MainWindow::LogOperation(thirty);
        // One ASCII byte first: the 20th character would end at byte 41.
        MainWindow::LogOperation("X" + thirty);
        MainWindow::LogOperation("短文本");
        const DbRows rows = m_db->select("select 操作员, 操作流程, 操作时间 from 操作流程 order by 自动编号");
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.value(0, "操作流程").toString(), thirty.left(20));
        QCOMPARE(rows.value(1, "操作流程").toString(), "X" + thirty.left(19));
        QCOMPARE(rows.value(2, "操作流程").toString(), QString("短文本"));
        QCOMPARE(rows.value(0, "操作员").toString(), QString("李四"));
        QCOMPARE(values::toDateTime(rows.value(0, "操作时间")), std::optional<QDateTime>(QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15))));
    }

    void logJoinsTheCallersTransaction()
    {
        test::TestDesktop desk;
        {
            // Nothing commits this transaction, so leaving the block undoes it. The log row
            // vanishes with it only because LogOperation() writes on the same connection; a row
            // written on its own would leave a count of 1.
            Transaction t(*m_db);
            MainWindow::LogOperation("删除业务单据-X03202603011001");
        }  // rolled back
        QCOMPARE(m_db->scalar("select count(*) from 操作流程").toInt(), 0);
    }

    void stampsChooseTheirPictures()
    {
        test::TestDesktop desk;
        // Any value other than 0 counts as audited, so -1 selects ysk.bmp and 0 selects wsk.bmp.
        m_db->exec("insert into 财_审核 (单号,审核) values ('K1',-1),('K2',0)");
        m_db->exec("insert into 财_借贷表 (单号,结算) values ('X1',1),('X2',0)");
        // Guards the comparisons below: if both files failed to load, both images would be null
        // and equal, and the stamp checks would prove nothing.
        QVERIFY(printFolderImage("ysk.bmp") != printFolderImage("wsk.bmp"));
        QPushButton stamp;
        MainWindow::ShowAuditStamp(&stamp, "K1");
        QCOMPARE(stampImage(stamp), printFolderImage("ysk.bmp"));
        // ShowAuditStamp() also leaves the print folder in gSqlText, and that side effect is held
        // fixed here.
        QCOMPARE(session().gSqlText, printDir());
        MainWindow::ShowAuditStamp(&stamp, "K2");
        QCOMPARE(stampImage(stamp), printFolderImage("wsk.bmp"));
        // The quotes belong to the number being searched for and must be matched as plain text.
        // Read as SQL, the condition would hold for every row, and K1's audited mark could be
        // shown.
        MainWindow::ShowAuditStamp(&stamp, "' or ''='");  // no such document: not audited
        QCOMPARE(stampImage(stamp), printFolderImage("wsk.bmp"));
        MainWindow::ShowSettledStamp(&stamp, "X1");
        QCOMPARE(stampImage(stamp), printFolderImage("yjs.bmp"));
        MainWindow::ShowSettledStamp(&stamp, "X2");
        QCOMPARE(stampImage(stamp), printFolderImage("wjs.bmp"));
    }

    // One entry point works both ways: the stored flag decides whether it asks to audit or to
    // reverse. After a Yes it updates the flag and the operator, changes the stamp, puts the
    // number in gParamText and writes a log line.
    void toggleAuditBothWays()
    {
        test::TestDesktop desk;
        m_db->exec("insert into 财_审核 (单号,审核,审核人) values ('K0120260301',0,0)");
        QPushButton stamp, add("新增");

        desk.messages()
            .expectQuestion("是否审核单据-K0120260301-?审核后所有人员不能更改或删除", true)
            .expectInformation("业务单据-单号：K0120260301 审核成功~！");
        LoginDialog::ToggleAudit("K0120260301", &stamp, &add);
        QVERIFY(m_db->scalar("select 审核 from 财_审核 where 单号='K0120260301'").toInt() != 0);
        QCOMPARE(m_db->scalar("select 审核人 from 财_审核 where 单号='K0120260301'").toInt(), 9);
        QCOMPARE(stampImage(stamp), printFolderImage("ysk.bmp"));
        QCOMPARE(session().gParamText, QString("K0120260301"));

        // Declined: nothing changes.
        desk.messages().expectQuestion("是否执行单据-K0120260301-反审核?", false);
        // Only the question is queued, so a success message after the No would fail the test.
        LoginDialog::ToggleAudit("K0120260301", &stamp, &add);
        QVERIFY(m_db->scalar("select 审核 from 财_审核 where 单号='K0120260301'").toInt() != 0);

        // A different operator reverses the audit. 审核人 then holds 4: the column names whoever
        // changed the flag last, and it is not emptied by a reversal.
        session().gOperatorId = 4;
        desk.messages()
            .expectQuestion("是否执行单据-K0120260301-反审核?", true)
            .expectInformation("业务单据-单号：K0120260301 反审核成功~！");
        LoginDialog::ToggleAudit("K0120260301", &stamp, &add);
        QCOMPARE(m_db->scalar("select 审核 from 财_审核 where 单号='K0120260301'").toInt(), 0);
        QCOMPARE(m_db->scalar("select 审核人 from 财_审核 where 单号='K0120260301'").toInt(), 4);
        QCOMPARE(stampImage(stamp), printFolderImage("wsk.bmp"));

        const DbRows log = m_db->select("select 操作流程 from 操作流程 order by 自动编号");
        // Three calls but two lines, because the declined one must leave no trace in the log.
        QCOMPARE(log.size(), 2);
        QCOMPARE(log.value(0, "操作流程").toString(), QString("审核业务单据-K0120260301"));
        QCOMPARE(log.value(1, "操作流程").toString(), QString("反审核业务单据-K0120260301"));
    }

    void toggleAuditDoesNothingWhileEditing()
    {
        test::TestDesktop desk;  // fails on any box
        // The document has its audit row, so the caption "确定" is the one thing that can stop the
        // call. The checks then go through the effects of a successful toggle and find none of
        // them.
        m_db->exec("insert into 财_审核 (单号,审核) values ('K1',0)");
        QPushButton stamp, add("确定");
        LoginDialog::ToggleAudit("K1", &stamp, &add);
        QCOMPARE(m_db->scalar("select 审核 from 财_审核 where 单号='K1'").toInt(), 0);
        QVERIFY(session().gParamText.isEmpty());
        QVERIFY(stamp.icon().isNull());
        QCOMPARE(m_db->scalar("select count(*) from 操作流程").toInt(), 0);
    }

    void toggleAuditWithoutAuditRow()
    {
        test::TestDesktop desk;
        QPushButton stamp, add("新增");
        // No question is queued: the missing row is noticed before the user is asked anything.
        desk.messages().expectInformation("审核单库没有本业务单据资料，请检查~~！");
        LoginDialog::ToggleAudit("K9", &stamp, &add);
        QCOMPARE(m_db->scalar("select count(*) from 操作流程").toInt(), 0);
    }

    void fillComboInQueryOrder()
    {
        m_db->exec("insert into 财_审核 (单号,金额) values ('B',2),('A',1),('C',3)");
        QComboBox combo;
        combo.setEditable(true);
        combo.addItem("旧的");
        combo.setEditText("输入");
        // The bound minimum 2 keeps C with 3 and B with 2 and drops A with 1. Descending amounts
        // give C, B, which is neither the insertion order nor the alphabetical one. The count of 2
        // also shows that the old entry was removed.
        MainWindow::FillComboBox(&combo, "select 单号 from 财_审核 where 金额>=:m order by 金额 desc", "单号", {{"m", 2}});
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.itemText(0), QString("C"));
        QCOMPARE(combo.itemText(1), QString("B"));
    }

    // The checks come in a fixed order: first the editing state, then an empty box, and only then
    // the query. In the two refused cases the dataset must stay closed.
    void searchDocuments()
    {
        test::TestDesktop desk;
        m_db->exec("insert into 财_审核 (单号) values ('K1'),('K2'),('X1')");
        DataSet q(m_db);
        QPushButton add("确定");
        QLineEdit box;
        const QString sql = "select 单号 from 财_审核 where 单号 like :a order by 单号";

        desk.messages().expectInformation("单据在新增或修改状态下不能查询，查询操作取消~！");
        box.setText("K");
        MainWindow::SearchDocuments(&add, &box, &q, sql, {{"a", "K%"}});
        QVERIFY(!q.isOpen());

        add.setText("新增");
        box.clear();
        desk.messages().expectInformation("请先输入业务单号或选择查询数据~！");
        // The pattern "%" would match all three documents, so a closed dataset shows that the
        // empty box alone stopped the search.
        MainWindow::SearchDocuments(&add, &box, &q, sql, {{"a", "%"}});
        QVERIFY(!q.isOpen());

        box.setText("K");
        desk.messages().expectInformation("共查询业务单据共：2 单");
        MainWindow::SearchDocuments(&add, &box, &q, sql, {{"a", "K%"}});
        QCOMPARE(q.recordCount(), 2);
        // The cursor ends on the last hit, not the first: ordered by number, K1 and K2 leave it on
        // K2.
        QCOMPARE(q.value("单号").toString(), QString("K2"));  // the last row

        box.setText("Z");
        desk.messages().expectInformation("按查找条件没有查找到业务数据");
        MainWindow::SearchDocuments(&add, &box, &q, sql, {{"a", "Z%"}});
        QCOMPARE(q.recordCount(), 0);
    }

    void pictureIntoTheSecondField()
    {
        test::TestDesktop desk;
        m_db->exec("insert into 图片库 (类别,图片编号,id) values ('商品',1,1)");
        DataSet q(m_db);
        // LoadPictureField() gets no field name and writes to the second field of the query, so
        // pic has to stay in second place. The update table and the counter field tell the dataset
        // which row to write back.
        q.setSql("select 编号, pic from 图片库");
        q.setUpdateTable("图片库");
        q.setCounterField("编号");
        q.open();
        const QString file = test::tempDir() + "/pic.jpg";
        // Four marker bytes and the seven letters of "picture" make 11.
        const QByteArray bytes("\xFF\xD8\xFF\xE0picture", 11);
        {
            // The inner block closes the file, so its bytes are on disk before the helper opens
            // it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        desk.fileDialogs().answerOpen(file);
        MainWindow::LoadPictureField(&q);
        // Browse means that the helper posted the record itself and did not leave it in edit; the
        // stored bytes must equal the file, with no conversion.
        QCOMPARE(q.state(), DataSet::Browse);
        QCOMPARE(m_db->scalar("select pic from 图片库").toByteArray(), bytes);

        // An unreadable file: the message, the record as it was.
        desk.fileDialogs().answerOpen(test::tempDir() + "/missing.jpg");
        desk.messages().expectInformation("图片没有正确保存，请重新操作。");
        MainWindow::LoadPictureField(&q);
        QCOMPARE(q.state(), DataSet::Browse);
        QCOMPARE(m_db->scalar("select pic from 图片库").toByteArray(), bytes);

        // Cancelled: nothing at all.
        desk.fileDialogs().answerOpen(QString());
        // No message is queued, so a cancelled dialog has to end without a box.
        MainWindow::LoadPictureField(&q);
    }

private:
    test::ProgramHome m_home{QStringLiteral("home")};
    DbPtr m_db;
    std::unique_ptr<DataModule> m_dm;
};

// Q_OBJECT classes defined in a .cpp need the generated .moc included in that same file, after the
// class definitions. The database class is registered through a macro of its own.
TAVK_TEST_CLASS(ScreenHelpersTest)
TAVK_TEST_CLASS(ScreenOutputTest)
TAVK_DB_TEST_CLASS(ScreenHelpersDbTest)
#include "screen_helpers_test.moc"
