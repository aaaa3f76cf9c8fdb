/*
 * Takes report templates through the whole print path: JSON or a default layout becomes a
 * ReportTemplate, layoutReport fills it with datasets and variables, and the resulting
 * ReportDocument is checked by its texts and rectangles, as a PDF, or as the job a FakePrintDevice
 * captured. An engine gets its template, datasets and variables before it prints or renders; other
 * tests call the layout directly with ReportBindings. Grid and window printing need no template
 * but end in the same kind of document. Tests share the temporary folder, where templates written
 * to disk go into numbered folders.
 */
#include "platform/grid_print.h"
#include "platform/pdf_file_name.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/money.h"
#include "platform/number_format.h"
#include "platform/print_device_fake.h"
#include "platform/report_default_layout.h"
#include "platform/report_designer.h"
#include "platform/report_engine.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QLineEdit>

using namespace tavk;

namespace {

using test::moneyValue;
using test::pdfText;


// A fresh print folder per test.
QString printFolder()
{
    // The counter lives as long as the program, so the calls give PritFiles1, PritFiles2 and so
    // on. Tests reuse file names such as 商品进货单.apt: one writes that file, another needs it to be
    // missing so that the default layout is used, and a shared folder would make them depend on
    // their order.
    static int n = 0;
    const QString dir = test::tempDir() + QStringLiteral("/PritFiles%1").arg(++n);
    QDir().mkpath(dir);
    return dir;
}

// Returns nothing because QVERIFY leaves the function with a plain return. The file is closed when
// f goes out of scope, so the text is on disk before the caller loads it.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The purchase lines of a bill: two categories, amounts that add up exactly
// only in fixed point (0.1 + 0.2).
std::shared_ptr<MemoryReportData> purchaseLines()
{
    // Several tests count on these figures: 金额 adds up to 301.5 (0.3 for 工具, 301.2 for 电料), 数量 to
    // 6 and 编号 to 6. 编号 holds plain integers while the other two hold money values, which shows in
    // how their sums are printed. Rows of one 类别 stand next to each other, so each category forms
    // a single group.
    auto d = std::make_shared<MemoryReportData>(QStringList{"编号", "类别", "商品名称", "数量", "金额"});
    d->addRow({1, "工具", "螺丝刀", moneyValue("2"), moneyValue("0.1")});
    d->addRow({2, "工具", "扳手", moneyValue("1"), moneyValue("0.2")});
    d->addRow({3, "电料", "插座", moneyValue("3"), moneyValue("301.2")});
    return d;
}

// Detail band with groups on 类别, a summary with the total and the count.
const char *const BillTemplate = R"({
  "format": "tavk-report", "version": 1,
  "page": {"paper": "A5", "orientation": "landscape", "margins": {"left": 8, "top": 8, "right": 8, "bottom": 8}},
  "bands": [
    {"band": "title", "height": 12, "items": [
      {"type": "text", "rect": [0, 0, 190, 10], "text": "[单据标题]", "align": "center", "font": {"size": 14, "bold": true}}]},
    {"band": "detailHeader", "dataset": "进货明细", "height": 6, "items": [
      {"type": "text", "rect": [0, 0, 60, 6], "text": "商品名称", "frame": true}]},
    {"band": "groupHeader", "dataset": "进货明细", "field": "类别", "height": 6, "items": [
      {"type": "text", "rect": [0, 0, 120, 6], "text": "类别：[进货明细.类别]（[COUNT(进货明细)] 种）"}]},
    {"band": "detail", "dataset": "进货明细", "height": 6, "items": [
      {"type": "text", "rect": [0, 0, 60, 6], "text": "[LINE]. [进货明细.商品名称]"},
      {"type": "text", "rect": [60, 0, 30, 6], "text": "[进货明细.金额]", "mask": "0.00", "align": "right"}]},
    {"band": "groupFooter", "dataset": "进货明细", "field": "类别", "height": 6, "items": [
      {"type": "text", "rect": [0, 0, 90, 6], "text": "小计：[SUM(进货明细.金额)]", "mask": "0.00"}]},
    {"band": "summary", "height": 8, "items": [
      {"type": "line", "rect": [0, 1, 190, 0]},
      {"type": "text", "rect": [0, 2, 120, 6], "text": "合计：[SUM(进货明细.金额)] 共[COUNT(进货明细)]行 经办：[经办人员]", "mask": "0.00"}]},
    {"band": "pageFooter", "height": 5, "items": [
      {"type": "text", "rect": [0, 0, 190, 5], "text": "[PAGE]/[PAGES]"}]}
  ]
})";

// Joins the texts of the pages in page order. The result no longer tells which page a text was on,
// so checks about a certain page read that page's texts() instead.
QStringList allTexts(const ReportDocument &doc)
{
    QStringList out;
    for (const ReportPage &p : doc.pages)
        out += p.texts();
    return out;
}


// Counts the pages of a PDF by running pdfinfo and reading its "Pages:" line. If the tool is not
// found, fails or prints no such line, the result is -1, which equals no real page count, so a
// comparison with the rendered document fails instead of passing by chance.
int pdfPages(const QString &path)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")), {path});
    p.waitForFinished(30000);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace

// Qt Test runs the private slots one after another, and a slot ending in _data supplies the rows
// for the slot of the same name without that ending. The tests build their own engine and device,
// so an added test should not expect a template, dataset or variable left by an earlier one.
class ReportEngineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The whole call sequence of a screen, and what reaches the printer.
    void capturesPrintJob()
    {
        const QString dir = printFolder();
        writeFile(dir + "/商品进货单.apt", BillTemplate);
        auto fake = std::make_shared<FakePrintDevice>();
        QStringList warnings;
        // Warnings are kept as "title|text" in place of a message box, so a test can compare both
        // parts and their number.
        ReportEngine engine(fake, [&](const QString &t, const QString &x) { warnings << t + "|" + x; });

        // A leftover from an earlier print. It must not outlive the clearing calls below, so the
        // job later has to carry exactly two variables.
        engine.setVariable("旧变量", "上一次打印的");
        engine.clear();
        engine.loadFromFile(dir + "/商品进货单.apt");
        engine.clearDatasets();
        auto serials = std::make_shared<MemoryReportData>(QStringList{"序列号"}, QList<QVariantList>{{"SN001"}});
        engine.addDataset(purchaseLines(), "进货明细");
        engine.addDataset(serials, "序列号明细");
        engine.clearVariables();
        engine.setVariable("单据标题", "测试公司采购单");
        engine.setVariable("经办人员", "张三");
        // Three calls follow the clearing but only two names are used. 经办人员 stays at index 1 with
        // the value 李四; a second entry would make the count 3 and leave it open which one the
        // template reads.
        engine.setVariable("经办人员", "李四");  // replaces, keeps its place
        QVERIFY(engine.printWithDialog());

        QCOMPARE(fake->jobs.size(), 1);
        const CapturedPrint &c = fake->jobs.first();
        QCOMPARE(c.mode, PrintMode::Dialog);
        QVERIFY(c.printed);
        QCOMPARE(c.job.name, QString("商品进货单"));
        QCOMPARE(c.job.templatePath, dir + "/商品进货单.apt");
        QCOMPARE(c.job.datasets.size(), 2);
        QCOMPARE(c.job.datasets[0].name, QString("进货明细"));
        QCOMPARE(c.job.datasets[0].data->rowCount(), 3);
        // Row and column both count from zero, so (2, 2) is the third row's 商品名称.
        QCOMPARE(c.job.datasets[0].data->value(2, 2).toString(), QString("插座"));
        QCOMPARE(c.job.datasets[1].name, QString("序列号明细"));
        QCOMPARE(c.job.datasets[1].data->value(0, 0).toString(), QString("SN001"));
        QCOMPARE(c.job.variables.size(), 2);
        QCOMPARE(c.job.variables[1].name, QString("经办人员"));
        QCOMPARE(c.job.variables[1].value, QString("李四"));
        QCOMPARE(c.job.document.pageCount(), 1);
        const QStringList texts = c.job.document.pages[0].texts();
        QVERIFY2(texts.contains("测试公司采购单"), qPrintable(texts.join(" | ")));
        QVERIFY(texts.contains("1. 螺丝刀"));
        // [LINE] counts through the whole dataset and does not start again with each group: 插座 is
        // the first row of its category but is printed as number 3.
        QVERIFY(texts.contains("3. 插座"));
        QVERIFY(!texts.join("").contains("上一次打印的"));
        QVERIFY(warnings.isEmpty());

        // A cancelled dialog prints nothing; the other outputs go to the device too.
        fake->acceptDialog = false;
        QVERIFY(!engine.printWithDialog());
        QVERIFY(engine.printWithoutDialog());
        engine.preview();
        QVERIFY(!engine.design());
        // The jobs stand in call order: 0 the accepted dialog, 1 the cancelled dialog, 2 the
        // direct print, 3 the preview, 4 the design. A cancelled dialog is still recorded, with
        // printed false, so printed() counts only jobs 0 and 2. The refused dialog has no effect
        // on the direct print, which asks nobody.
        QCOMPARE(fake->jobs.size(), 5);
        QCOMPARE(fake->jobs[1].mode, PrintMode::Dialog);
        QVERIFY(!fake->jobs[1].printed);
        QCOMPARE(fake->jobs[2].mode, PrintMode::Direct);
        QCOMPARE(fake->jobs[3].mode, PrintMode::Preview);
        QCOMPARE(fake->jobs[4].mode, PrintMode::Design);
        QCOMPARE(fake->printed().size(), 2);
        // The engine keeps what it printed for a later design or print.
        QCOMPARE(fake->jobs[4].job.datasets.size(), 2);
        QCOMPARE(engine.variable("经办人员"), QString("李四"));
    }

    // Without a printer the user is told, then sees the preview, from which
    // the print is saved as a PDF; nothing counts as printed.
    void noPrinterWarnsThenPreviewsAndSavesPdf()
    {
        auto fake = std::make_shared<FakePrintDevice>();
        fake->printerInstalled = false;
        QStringList warnings;
        ReportEngine engine(fake, [&](const QString &t, const QString &x) { warnings << t + "|" + x; });
        // No template is loaded in this test; the engine still has to lay the dataset out, and the
        // PDF at the end must contain its rows.
        engine.addDataset(purchaseLines(), "进货明细");
        // Both ways of printing return false although a preview opens, so a caller that marks a
        // bill as printed on true does not do so here. Each call gives its own warning and its own
        // preview: two warnings and two Preview jobs.
        QVERIFY(!engine.printWithDialog());
        QVERIFY(!engine.printWithoutDialog());
        QCOMPARE(warnings, QStringList({"警告|未安装打印机", "警告|未安装打印机"}));
        QCOMPARE(fake->jobs.size(), 2);
        QCOMPARE(fake->jobs[0].mode, PrintMode::Preview);
        QCOMPARE(fake->jobs[1].mode, PrintMode::Preview);
        QVERIFY(fake->printed().isEmpty());

        QVERIFY(!engine.saveAsPdf());  // the file choice cancelled
        // The path stands for the file a user would choose. The fake writes a real PDF there,
        // whose text is read back below; nothing was printed, yet saving returns true.
        fake->pdfPath = test::tempDir() + "/无打印机.pdf";
        QVERIFY(engine.saveAsPdf());
        QCOMPARE(fake->jobs.last().mode, PrintMode::Pdf);
        QVERIFY2(pdfText(fake->pdfPath).contains("插座"), qPrintable(pdfText(fake->pdfPath)));
    }

    // A PDF goes to the documents folder under the print's name and the
    // document's number, so the next bill's copy doesn't overwrite it.
    void pdfNamedAfterTheDocument_data()
    {
        // The columns and the row describe the header dataset of a job, and file is the expected
        // name without its folder. An empty row list stands for a dataset that has columns but no
        // rows.
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QVariantList>("row");
        QTest::addColumn<QString>("file");
        // The number is trimmed before it goes into the name: " J20261215-001 " gives
        // 商品进货单-J20261215-001.pdf, without blanks around the number.
        QTest::newRow("bill number") << QStringList{"进货单号", "金额"} << QVariantList{" J20261215-001 ", 5}
                                     << "商品进货单-J20261215-001.pdf";
        QTest::newRow("plain 单号") << QStringList{"单号", "数量"} << QVariantList{"H03-7", 1} << "商品进货单-H03-7.pdf";
        // The 编号 column of the purchase lines in the same job does not count as a document number.
        // Without a usable number the name has no trailing dash either.
        QTest::newRow("no number column") << QStringList{"商品名称"} << QVariantList{"螺丝"} << "商品进货单.pdf";
        QTest::newRow("empty number") << QStringList{"进货单号"} << QVariantList{QVariant()} << "商品进货单.pdf";
        // Each slash and the colon become a dash: "../a/b:c" turns into "..-a-b-c". The dots may
        // stay, since without a separator they are part of one file name and do not lead to
        // another folder.
        QTest::newRow("path characters") << QStringList{"销售单号"} << QVariantList{"../a/b:c"} << "商品进货单-..-a-b-c.pdf";
        QTest::newRow("no rows") << QStringList{"进货单号"} << QVariantList{} << "商品进货单.pdf";
    }
    // Checks the name by itself with a folder that is only text here; suggestedPdfPath has to put
    // its answer together from the job and that folder. The real default folder is checked
    // separately and must exist once it has been asked for.
    void pdfNamedAfterTheDocument()
    {
        QFETCH(QStringList, columns);
        QFETCH(QVariantList, row);
        QFETCH(QString, file);
        auto header = std::make_shared<MemoryReportData>(columns);
        if (!row.isEmpty())
            header->addRow(row);
        PrintJob job;
        job.name = "商品进货单";
        job.datasets = {{"进货主表", header}, {"进货明细", purchaseLines()}};
        QCOMPARE(suggestedPdfPath(job, "/home/店主/文档"), "/home/店主/文档/" + file);
        QVERIFY(QDir(defaultPdfFolder()).exists());
    }

    // The strict and the lenient load differ in one case only, the missing file: loadFromFile
    // throws, loadOrDefault goes on with the default layout. A file that is there but can't be
    // read as a template makes both a matter of ReportError, so that a user's damaged template is
    // noticed.
    void missingAndBrokenTemplates()
    {
        const QString dir = printFolder();
        auto fake = std::make_shared<FakePrintDevice>();
        ReportEngine engine(fake, [](const QString &, const QString &) {});
        const QString missing = dir + "/采购订单.apt";
        try {
            engine.loadFromFile(missing);
            // Reached only if no exception came. QFAIL is needed here because the checks in the
            // catch block would otherwise be skipped and the test would pass.
            QFAIL("a missing template loaded");
        } catch (const ReportError &e) {
            QCOMPARE(e.message(), "找不到打印模板：" + missing);
        }
        QVERIFY(!engine.hasTemplate());

        // The lenient load stands the default layout in, under the file's name.
        engine.loadOrDefault(missing);
        // hasTemplate() stays false although the engine can print now. It tells whether a template
        // was really loaded, not whether there is something to lay out.
        QVERIFY(!engine.hasTemplate());
        QCOMPARE(engine.templateName(), QString("采购订单"));
        QVERIFY(engine.printWithoutDialog());
        QVERIFY(fake->jobs.last().job.document.pages[0].texts().contains("采购订单"));

        // A file that is there but broken is never replaced by the default.
        writeFile(dir + "/坏模板.apt", "{ \"bands\": [ { \"band\": \"detail\" } ] }");
        try {
            engine.loadOrDefault(dir + "/坏模板.apt");
            QFAIL("a broken template loaded");
        } catch (const ReportError &e) {
            // Bands are counted from 1 in messages to the user: the faulty detail band is index 0
            // in the file and "第 1 个区域" in the text. The file name must be in the message too,
            // because fromJson alone sees no path.
            QVERIFY2(e.message().startsWith("打印模板格式错误：第 1 个区域缺少数据集名称"), qPrintable(e.message()));
            QVERIFY(e.message().contains("坏模板.apt"));
        }
    }

    // Each row holds one mistake and a piece of the message that must name it. Rows without
    // "format" or "version" are still expected to get as far as the band or page check, so both
    // entries may be left out of a template; they are refused only when present with a wrong
    // value.
    void badTemplateTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("hint");
        // The line break after the opening brace puts the stray comma on the second line, so the
        // hint also checks that the parser's position is turned into a line number counted from 1.
        QTest::newRow("not json") << QByteArray("{\n\"bands\": [,]}") << "第 2 行";
        QTest::newRow("not an object") << QByteArray("[]") << "JSON 对象";
        QTest::newRow("other format") << QByteArray(R"({"format": "acreport"})") << "不是本程序的打印模板";
        QTest::newRow("newer version") << QByteArray(R"({"version": 9})") << "版本";
        QTest::newRow("unknown band") << QByteArray(R"({"bands": [{"band": "footer"}]})") << "“footer”无法识别";
        QTest::newRow("group without field")
            << QByteArray(R"({"bands": [{"band": "groupHeader", "dataset": "d"}]})") << "分组字段";
        // The rectangle has three numbers instead of four. The message has to give both the band
        // and the item, each counted from 1, or the place could not be found in a long template.
        QTest::newRow("short rect") << QByteArray(R"({"bands": [{"band": "title", "items": [{"type": "text", "rect": [0, 0, 5]}]}]})")
                                    << "第 1 个区域的第 1 项的位置";
        QTest::newRow("unknown item") << QByteArray(R"({"bands": [{"band": "title", "items": [{"type": "barcode", "rect": [0,0,1,1]}]}]})")
                                      << "“barcode”无法识别";
        QTest::newRow("unknown paper") << QByteArray(R"({"page": {"paper": "A9"}})") << "纸张“A9”";
        // Left 50 and right 40 make 90 mm on a paper 80 mm wide, which would leave a negative
        // width for the content.
        QTest::newRow("margins too wide")
            << QByteArray(R"({"page": {"paper": "Custom", "width": 80, "height": 100, "margins": {"left": 50, "right": 40}}})")
            << "页边距超过了纸张大小";
        QTest::newRow("bad colour") << QByteArray(R"({"bands": [{"band": "title", "items": [{"type": "box", "rect": [0,0,1,1], "fill": "nocolour"}]}]})")
                                    << "颜色“nocolour”";
    }
    // Checks the common opening of the message and the row's hint, not the full text, so the
    // wording between them may change. An exception of another type is not caught here and fails
    // the test.
    void badTemplateTexts()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, hint);
        try {
            ReportTemplate::fromJson(json);
            QFAIL("a bad template was accepted");
        } catch (const ReportError &e) {
            QVERIFY2(e.message().startsWith("打印模板格式错误：") && e.message().contains(hint), qPrintable(e.message()));
        }
    }

    // Every part of the format survives a write and a read.
    void templateRoundTrip()
    {
        const ReportTemplate t = ReportTemplate::fromJson(BillTemplate);
        QCOMPARE(t.page.paper, QString("A5"));
        QVERIFY(t.page.landscape);
        // The bands in file order are title, detailHeader, groupHeader, detail, groupFooter,
        // summary and pageFooter, so index 2 is the group header.
        QCOMPARE(t.bands.size(), 7);
        QCOMPARE(t.bands[2].kind, ReportBandKind::GroupHeader);
        QCOMPARE(t.bands[2].field, QString("类别"));
        const QByteArray once = t.toJson();
        // Compares the written text with itself after one more read and write. The original can't
        // be compared directly, since its layout and spacing are written by hand.
        QCOMPARE(ReportTemplate::fromJson(once).toJson(), once);

        // Covers what the bill template lacks: custom paper, a box, a picture, italics and
        // wrapping. Comparing two written texts can't reveal a property that the writer leaves
        // out, because it would be missing from both; so the values themselves are checked at the
        // end. A new property of the format needs such a check as well.
        ReportTemplate custom;
        custom.page.paper = "Custom";
        custom.page.customSize = QSizeF(80, 200);
        custom.page.margins = QMarginsF(2, 3, 2, 3);
        ReportBand band;
        band.kind = ReportBandKind::PageFooter;
        ReportItem box;
        box.kind = ReportItemKind::Box;
        box.rect = QRectF(1, 2, 3, 4);
        box.lineWidth = 0.5;
        box.fill = QColor("#ff0000");
        ReportItem pic;
        pic.kind = ReportItemKind::Picture;
        pic.rect = QRectF(0, 0, 20, 20);
        pic.text = "ysk.bmp";
        ReportItem text;
        // The kind is left at its default, which is a text item.
        text.rect = QRectF(0, 0, 30, 5);
        text.text = "[总金额]";
        text.mask = "￥0.00";
        text.align = Qt::AlignRight | Qt::AlignBottom;
        text.wrap = true;
        text.font.italic = true;
        band.items = {box, pic, text};
        custom.bands.append(band);
        const ReportTemplate back = ReportTemplate::fromJson(custom.toJson());
        QCOMPARE(back.toJson(), custom.toJson());
        // The content is the paper less its margins: 80 - 2 - 2 = 76 wide and 200 - 3 - 3 = 194
        // high.
        QCOMPARE(back.page.contentSize(), QSizeF(76, 194));
        QCOMPARE(back.bands[0].items[0].fill, QColor("#ff0000"));
        QCOMPARE(back.bands[0].items[0].lineWidth, 0.5);
        QCOMPARE(back.bands[0].items[1].text, QString("ysk.bmp"));
        QCOMPARE(back.bands[0].items[2].align, Qt::AlignRight | Qt::AlignBottom);
        QCOMPARE(back.bands[0].items[2].mask, QString("￥0.00"));
    }

    // Each row gives the text of one item, its mask and what must be printed, with the same
    // datasets and variables throughout. Names that can't be resolved print as nothing instead of
    // failing, so a template may mention a variable that a certain screen does not set.
    void expressions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        QTest::newRow("variable") << "[单据标题]" << "" << "测试公司采购单";
        QTest::newRow("around") << "单号：[进货单号]。" << "" << "单号：A0120260301001。";
        QTest::newRow("missing variable") << "[未设置]" << "" << "";
        QTest::newRow("missing among text") << "a[未设置]b[操作员]" << "" << "ab王五";
        // The variable is set as Pos单号 and asked for as pos单号; Latin letters in names match
        // whatever their case.
        QTest::newRow("latin case") << "[pos单号]" << "" << "P01";
        QTest::newRow("spaces") << "[ 操作员 ]" << "" << "王五";
        // The item sits in the title band, outside the detail rows. A field then reads the first
        // row of its dataset, here 螺丝刀.
        QTest::newRow("field of current row") << "[进货明细.商品名称]" << "" << "螺丝刀";
        QTest::newRow("unknown field") << "[进货明细.不存在]" << "" << "";
        QTest::newRow("unknown dataset") << "[不存在.字段]" << "" << "";
        // 空数据 is a known name whose data pointer is null, unlike 不存在, which is not in the list at
        // all. Both have to come out empty.
        QTest::newRow("empty entry") << "[空数据.字段]" << "" << "";
        QTest::newRow("amount") << "[进货明细.金额]" << "" << "0.1";
        QTest::newRow("masked amount") << "[进货明细.金额]" << "0.00" << formatNumber(test::M("0.1"), "0.00");
        QTest::newRow("masked variable") << "[总金额]" << "0.00" << formatNumber(test::M("1234.5"), "0.00");
        // A mask formats values that are numbers and leaves other text as it is, which lets one
        // item with a mask mix words and amounts.
        QTest::newRow("mask leaves text") << "[操作员]" << "0.00" << "王五";
        // Without a mask the type of the values decides the form of the sum: money adds up to
        // 301.50 with two decimals, while the integers of 编号 below give a plain 6.
        QTest::newRow("sum") << "[SUM(进货明细.金额)]" << "" << "301.50";
        QTest::newRow("sum lower case") << "[sum( 进货明细.数量 )]" << "" << "6.00";
        QTest::newRow("sum whole numbers") << "[SUM(进货明细.编号)]" << "" << "6";
        QTest::newRow("count") << "[COUNT(进货明细)]" << "" << "3";
        QTest::newRow("count of nothing") << "[COUNT(不存在)]" << "" << "0";
        QTest::newRow("pages") << "[PAGE]/[PAGES]" << "" << "1/1";
        // A doubled opening bracket stands for one literal bracket, and the closing one needs no
        // doubling: "[[备注]" prints "[备注]" and looks up no variable.
        QTest::newRow("literal bracket") << "[[备注]" << "" << "[备注]";
        QTest::newRow("unclosed") << "单号[进货" << "" << "单号[进货";
        QTest::newRow("chinese brackets") << "【[操作员]】" << "" << "【王五】";
        // [LINE] has a value only while detail rows are being laid out, so in a title it is empty
        // and not 0.
        QTest::newRow("line outside rows") << "[LINE]" << "" << "";
    }
    // Puts the text into a title band with a single item and lays it out without an engine, so a
    // failure points at the expression itself and not at loading or printing.
    void expressions()
    {
        QFETCH(QString, text);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        ReportTemplate t;
        ReportBand band;
        band.kind = ReportBandKind::Title;
        ReportItem item;
        item.rect = QRectF(0, 0, 100, 6);
        item.text = text;
        item.mask = mask;
        band.items.append(item);
        t.bands.append(band);
        ReportBindings b;
        b.datasets = {{"进货明细", purchaseLines()}, {"空数据", nullptr}};
        b.variables = {{"单据标题", "测试公司采购单"}, {"进货单号", "A0120260301001"}, {"操作员", "王五"},
                       {"总金额", "1234.5"}, {"Pos单号", "P01"}};
        const ReportDocument doc = layoutReport(t, b);
        // An expression that yields nothing still leaves its item on the page: the expected list
        // then holds one empty string and is not an empty list.
        QCOMPARE(doc.pages[0].texts(), QStringList{expected});
    }

    // Detail rows with groups: subtotals per group, the exact total, row numbers.
    void detailGroupsAndSums()
    {
        ReportBindings b;
        b.datasets = {{"进货明细", purchaseLines()}};
        b.variables = {{"单据标题", "采购单"}, {"经办人员", "李四"}};
        const ReportDocument doc = layoutReport(ReportTemplate::fromJson(BillTemplate), b);
        QCOMPARE(doc.pageCount(), 1);
        const QStringList texts = doc.pages[0].texts();
        // The expected amounts go through the same formatNumber as the layout, so the test is
        // about the sums and not the look of the mask. They are 0.1 + 0.2 = 0.3 for the first
        // group and 0.3 + 301.2 = 301.5 for the whole.
        const QString zero3 = formatNumber(test::M("0.3"), "0.00");
        const QString big = formatNumber(test::M("301.2"), "0.00");
        const QString total = formatNumber(test::M("301.5"), "0.00");
        // The order is part of the check: column header, then for each group its header, rows and
        // subtotal, then the summary and the page footer. The same [COUNT(进货明细)] gives 2 and 1 in
        // the group headers but 3 in the summary, so an aggregate covers the group or the dataset
        // depending on its band.
        const QStringList expected{"采购单",
                                   "商品名称",
                                   "类别：工具（2 种）",
                                   "1. 螺丝刀", formatNumber(test::M("0.1"), "0.00"),
                                   "2. 扳手", formatNumber(test::M("0.2"), "0.00"),
                                   "小计：" + zero3,
                                   "类别：电料（1 种）",
                                   "3. 插座", big,
                                   "小计：" + big,
                                   "合计：" + total + " 共3行 经办：李四",
                                   "1/1"};
        QCOMPARE(texts, expected);
        // Items sit where the bands put them: the summary's line right under the last group.
        const ReportPage &page = doc.pages[0];
        // A value no item can have by layout, so a missing line fails the comparison below. The
        // template has a single line item, in the summary band.
        qreal lineY = -1;
        for (const PageItem &item : page.items) {
            if (item.kind == ReportItemKind::Line)
                lineY = item.rect.y();
        }
        // Margin 8 + title 12 + header 6 + 2 × group header 6 + 3 rows × 6 + 2 × group footer 6 + 1.
        QCOMPARE(lineY, 8.0 + 12 + 6 + 12 + 18 + 12 + 1);
    }

    // Rows that do not fit go on; headers repeat; every row is printed once.
    void pageBreaks()
    {
        // A hundred rows of 6 mm are too much for one A5 page, and each has its own name, so a
        // lost or doubled row changes the collected list.
        auto lines = std::make_shared<MemoryReportData>(QStringList{"商品名称", "金额"});
        for (int i = 1; i <= 100; ++i)
            lines->addRow({QString("商品%1").arg(i), moneyValue("1.25")});
        ReportTemplate t = ReportTemplate::fromJson(R"({
          "page": {"paper": "A5", "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
          "bands": [
            {"band": "title", "height": 20, "items": [{"type": "text", "rect": [0,0,100,10], "text": "标题"}]},
            {"band": "pageHeader", "height": 8, "items": [{"type": "text", "rect": [0,0,100,8], "text": "页眉"}]},
            {"band": "detailHeader", "dataset": "明细", "height": 6, "items": [{"type": "text", "rect": [0,0,100,6], "text": "列头"}]},
            {"band": "detail", "dataset": "明细", "height": 6, "items": [{"type": "text", "rect": [0,0,100,6], "text": "[明细.商品名称]"}]},
            {"band": "summary", "height": 6, "items": [{"type": "text", "rect": [0,0,100,6], "text": "合计[SUM(明细.金额)]", "mask": "0.00"}]},
            {"band": "pageFooter", "height": 6, "items": [{"type": "text", "rect": [0,0,100,6], "text": "第[PAGE]页共[PAGES]页"}]}
          ]})");
        ReportBindings b;
        b.datasets = {{"明细", lines}};
        // The first page loses 20 for the title, 8 for the page header and 6 for the column
        // header: 184 - 34 = 150, room for 25 rows. A later page has 184 - 14 = 170, room for 28.
        // So 25 + 28 + 28 = 81 rows fill three pages and the other 19 go to a fourth.
        const ReportDocument doc = layoutReport(t, b);
        // A5: 210 mm high, 190 inside the margins, 184 above the page footer.
        QVERIFY(doc.pageCount() >= 4);
        QStringList rows;
        // The lowest place a row may reach, measured from the top edge of the paper: 10 + 190 - 6
        // = 194 mm, where the page footer begins. The small tolerance at the check takes up
        // rounding in the added heights.
        const qreal bottom = 10 + 190 - 6;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const QStringList texts = doc.pages[p].texts();
            QCOMPARE(texts.count("标题"), p == 0 ? 1 : 0);
            QCOMPARE(texts.count("页眉"), 1);
            QCOMPARE(texts.count("列头"), 1);
            // The first page's footer already names the total, which is known only when the last
            // row has been placed. The footer must also be the last text on its page.
            QCOMPARE(texts.last(), QString("第%1页共%2页").arg(p + 1).arg(doc.pageCount()));
            QCOMPARE(texts.filter("合计").size(), p == doc.pageCount() - 1 ? 1 : 0);
            for (const PageItem &item : doc.pages[p].items) {
                if (item.text.startsWith("商品")) {
                    rows << item.text;
                    QVERIFY(item.rect.bottom() <= bottom + 1e-6);
                }
            }
        }
        QCOMPARE(rows.size(), 100);
        QCOMPARE(rows.first(), QString("商品1"));
        QCOMPARE(rows.last(), QString("商品100"));
        // 100 rows of 1.25 make 125. The total covers the rows of the whole dataset, not just
        // those on the last page, where the summary stands.
        QVERIFY(allTexts(doc).contains("合计" + formatNumber(test::M("125"), "0.00")));
    }

    // The stand-in layout: title, variables, the first dataset as a table, totals, page numbers.
    void defaultLayout()
    {
        // The numbers are chosen so that a wrong total can be recognised: ids 11 and 12 would add
        // up to 23, a text that appears nowhere else on the page.
        auto lines = std::make_shared<MemoryReportData>(QStringList{"编号", "商品名称", "数量", "金额", "图片"});
        lines->addRow({11, "螺丝刀", moneyValue("2"), moneyValue("0.1"), QByteArray("\x89PNG")});
        lines->addRow({12, "扳手", moneyValue("1"), 0.2, QVariant()});
        ReportBindings b;
        // The null dataset comes first to show that it is passed over and 进货明细 becomes the table.
        // 序列号明细 comes later and has no rows, and its column must not appear.
        b.datasets = {{"空的", nullptr}, {"进货明细", lines}, {"序列号明细", std::make_shared<MemoryReportData>(QStringList{"序列号"})}};
        b.variables = {{"供货商名称", "测试供货商"}, {"单据标题", "某公司采购单"}, {"总金额", "0.3"}};
        const ReportTemplate t = defaultReportLayout("商品进货单", b);
        const ReportDocument doc = layoutReport(t, b);
        QCOMPARE(doc.pageCount(), 1);
        const QStringList texts = doc.pages[0].texts();
        QCOMPARE(texts.first(), QString("某公司采购单"));
        QVERIFY(texts.contains("供货商名称：测试供货商"));
        QVERIFY(texts.contains("总金额：0.3"));
        // 单据标题 serves as the heading, so it must not be listed again among the other variables as
        // a name and value.
        QVERIFY(!texts.contains("单据标题：某公司采购单"));
        for (const char *column : {"商品名称", "数量", "金额"})
            QVERIFY2(texts.contains(QString::fromUtf8(column)), column);
        QVERIFY(!texts.contains("编号"));  // a key means nothing on paper
        QVERIFY(!texts.contains("图片"));
        QVERIFY(!texts.contains("序列号"));
        QVERIFY(texts.contains("螺丝刀"));
        QVERIFY(texts.contains("扳手"));
        QVERIFY(texts.contains("合计"));
        QVERIFY(texts.contains(formatNumber(test::M("0.3"), "0.00")));  // 金额, double and Money mixed
        // 数量 adds up to 2 + 1 and is printed as 3, without the decimals an amount gets, although
        // both columns hold money values.
        QVERIFY(texts.contains("3"));  // 数量, as quantities show
        QVERIFY(!texts.contains("23"));  // ids are not totalled
        QCOMPARE(texts.last(), QString("第 1 页，共 1 页"));

        // Without a title variable the template name heads the page.
        b.variables = {{"查询内容", "全部[商品]"}};
        const QStringList plain = layoutReport(defaultReportLayout("库存汇总表", b), b).pages[0].texts();
        QCOMPARE(plain.first(), QString("库存汇总表"));
        QVERIFY(plain.contains("查询内容：全部[商品]"));
        // No datasets at all: still a page with the title.
        const ReportDocument bare = layoutReport(defaultReportLayout("客户预付款", ReportBindings{}), ReportBindings{});
        QCOMPARE(bare.pages[0].texts().first(), QString("客户预付款"));
    }

    // The stand-in for a bill: the columns a person reads, totals of
    // quantities and amounts only, and every value as wide as it is.
    void defaultLayoutColumnsAndFit()
    {
        // The column names mix what a reader wants with keys, numbers and flags that mean nothing
        // on paper, and the values are wide enough to put the column widths under strain.
        auto lines = std::make_shared<MemoryReportData>(
            QStringList{"单号", "商品编号", "单位编号", "数量", "商品价格", "订单号", "自动编号", "品名", "单位", "完成", "小计"});
        // With the second row the totals are 999999.99 + 3 = 1000002.99 for 数量 and 99999970.00 +
        // 1027.50 = 100000997.50 for 小计. Adding up 商品价格 would give 99.9999 + 342.50 = 442.4999,
        // which is why that figure is looked for further down, rounded and unrounded.
        lines->addRow({"J01", 1, 3, moneyValue("999999.99"), moneyValue("99.9999"), "D01", 17, "螺丝刀", "把", 0, moneyValue("99999970.00")});
        lines->addRow({"J01", 2, 4, moneyValue("3"), moneyValue("342.50"), "", 18, "扳手", "个", -1, moneyValue("1027.50")});
        ReportBindings b;
        b.datasets = {{"进货明细", lines}};
        b.variables = {{"单据标题", "某公司采购单"}};
        const ReportTemplate t = defaultReportLayout("商品进货单", b);
        const ReportDocument doc = layoutReport(t, b);
        const QStringList texts = allTexts(doc);
        // contains() on a string list matches whole texts, so 单位 may be shown as a column while
        // 单位编号 is hidden, and neither check is misled by the other.
        for (const char *hidden : {"单号", "商品编号", "单位编号", "订单号", "自动编号", "完成"})
            QVERIFY2(!texts.contains(QString::fromUtf8(hidden)), hidden);
        for (const char *shown : {"品名", "单位", "数量", "商品价格", "小计", "螺丝刀", "扳手"})
            QVERIFY2(texts.contains(QString::fromUtf8(shown)), shown);
        QVERIFY(texts.contains("100000997.50"));  // 小计 totalled
        QVERIFY(texts.contains("1000002.99"));    // 数量 totalled
        QVERIFY(!texts.contains("442.4999") && !texts.contains("442.50"));  // unit prices never

        // Each text fits its cell as the printer sets it (600 dpi).
        QImage probe(1, 1, QImage::Format_Mono);
        // Qt takes the resolution of an image in dots per metre: 600 / 0.0254 is 23622 after
        // rounding. Font metrics made for this image measure as on a 600 dpi device, and its
        // single pixel is enough since nothing is drawn on it.
        probe.setDotsPerMeterX(qRound(600 / 0.0254));
        probe.setDotsPerMeterY(qRound(600 / 0.0254));
        for (const ReportPage &page : doc.pages)
            for (const PageItem &item : page.items) {
                // Items wider than 100 mm are passed over; the check is meant for the narrow
                // cells, where a value could be too long for its column.
                if (item.kind != ReportItemKind::Text || item.rect.width() > 100)
                    continue;
                // Turns the width from dots into millimetres: 600 dots are one inch, or 25.4 mm.
                // The text has to be at least 1.2 mm narrower than its cell.
                const qreal mm = QFontMetricsF(item.font, &probe).horizontalAdvance(item.text) * 25.4 / 600;
                QVERIFY2(mm <= item.rect.width() - 1.2 + 1e-6,
                         qPrintable(QString("%1: %2 mm in %3 mm").arg(item.text).arg(mm).arg(item.rect.width())));
            }
        const QString pdf = printFolder() + "/fit.pdf";
        // The measured widths speak for the layout alone. Writing the PDF and reading its text
        // back shows that the long figures also come through the drawing whole.
        writeReportPdf(doc, pdf, "fit");
        const QString text = pdfText(pdf);
        for (const char *whole : {"99999970.00", "100000997.50", "999999.99"})
            QVERIFY2(text.contains(QString::fromUtf8(whole)), qPrintable(QString(whole) + " not in " + text));
        QVERIFY(!text.contains(QChar(0x2026)));  // nothing cut with "…"
    }

    // The default layout through the PDF writer: the text can be read back,
    // Chinese included.
    void defaultLayoutPdf()
    {
        const QString dir = printFolder();
        auto fake = std::make_shared<FakePrintDevice>();
        ReportEngine engine(fake, [](const QString &, const QString &) {});
        engine.clear();
        // The folder is new and has no such file, so the default layout is used and takes 商品进货单
        // from the file name.
        engine.loadOrDefault(dir + "/商品进货单.apt");
        auto lines = std::make_shared<MemoryReportData>(QStringList{"商品名称", "规格", "数量", "金额"});
        for (int i = 1; i <= 60; ++i)
            lines->addRow({QString("螺丝刀%1号").arg(i), "M3", moneyValue("1"), moneyValue("2.5")});
        engine.addDataset(lines, "进货明细");
        engine.setVariable("单据标题", "测试公司采购单");
        engine.setVariable("供货商名称", "测试供货商");
        engine.setVariable("进货单号", "A0120260301001");
        const QString pdf = dir + "/out.pdf";
        engine.renderToPdf(pdf);
        // Latin letters followed by digits come back without the digits (the
        // font's own forms for them have no text mapping); the page shows them.
        const QString text = pdfText(pdf);
        for (QString s : {QString("测试公司采购单"), QString("供货商名称：测试供货商"), QString("进货单号："),
                          QString("商品名称"), QString("螺丝刀1号"), QString("螺丝刀60号"), QString("合计"),
                          formatNumber(test::M("150"), "0.00")}) {
            // Normalises the expected text to compatibility form before looking for it, which
            // turns for example the full-width colon "：" into ":". Without this the labels would
            // not match the text taken from the PDF.
            s = s.normalized(QString::NormalizationForm_KC);
            QVERIFY2(text.contains(s), qPrintable(s + " not in: " + text.left(400)));
        }
        // The full bill number is looked for in the rendered document because the PDF text can't
        // show its digits; the label before it was already found in the PDF.
        QVERIFY(engine.render().pages[0].texts().contains("进货单号：A0120260301001"));
        // The file must have as many pages as the layout it was written from. The 60 rows make at
        // least two, so a writer that stopped after the first page would be noticed.
        QCOMPARE(pdfPages(pdf), engine.render().pageCount());
        QVERIFY(engine.render().pageCount() >= 2);

        try {
            // The folder does not exist, so no file can be opened. This has to end in a
            // ReportError with a message for the user and must not look like a saved PDF.
            engine.renderToPdf(dir + "/no/such/folder/out.pdf");
            QFAIL("wrote into a missing folder");
        } catch (const ReportError &e) {
            QVERIFY(e.message().startsWith("无法生成 PDF 文件："));
        }
    }

    // Stamp pictures come from the print folder only; pictures may also come from a field.
    void pictures()
    {
        const QString dir = printFolder();
        QImage stamp(40, 20, QImage::Format_RGB32);
        stamp.fill(Qt::red);
        QVERIFY(stamp.save(dir + "/ysk.bmp", "BMP"));
        // This picture lies one level above the print folder, exactly where "../outside.bmp"
        // leads. As the file exists and can be read, an empty image below can only come from the
        // rule that stamps stay inside the folder.
        QVERIFY(stamp.save(test::tempDir() + "/outside.bmp", "BMP"));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The pixels are not set because only the size is compared: 8 by 8 tells this picture from
        // the stamp's 40 by 20.
        QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");

        // Five ways to name a picture: a file, a variable holding a file name, a path out of the
        // folder, a missing file, and a dataset field holding the picture's bytes. They may share
        // one rectangle since the checks go by their order.
        writeFile(dir + "/图章.apt", R"({"bands": [{"band": "title", "height": 30, "items": [
            {"type": "picture", "rect": [0, 0, 20, 10], "file": "ysk.bmp"},
            {"type": "picture", "rect": [0, 0, 20, 10], "file": "[审核图章]"},
            {"type": "picture", "rect": [0, 0, 20, 10], "file": "../outside.bmp"},
            {"type": "picture", "rect": [0, 0, 20, 10], "file": "没有.bmp"},
            {"type": "picture", "rect": [0, 0, 20, 10], "field": "产品图像.图片"}]}]})");
        auto fake = std::make_shared<FakePrintDevice>();
        ReportEngine engine(fake, [](const QString &, const QString &) {});
        engine.loadFromFile(dir + "/图章.apt");
        engine.addDataset(std::make_shared<MemoryReportData>(QStringList{"图片"}, QList<QVariantList>{{png}}), "产品图像");
        engine.setVariable("审核图章", "ysk.bmp");
        const ReportDocument doc = engine.render();
        const QList<PageItem> &items = doc.pages[0].items;
        // A picture that can't be loaded keeps its item, with an empty image. The count therefore
        // stays 5 and the indexes below match the order in the template.
        QCOMPARE(items.size(), 5);
        QCOMPARE(items[0].image.size(), QSize(40, 20));
        QCOMPARE(items[1].image.size(), QSize(40, 20));
        QVERIFY(items[2].image.isNull());
        QVERIFY(items[3].image.isNull());
        QCOMPARE(items[4].image.size(), QSize(8, 8));
        engine.renderToPdf(dir + "/图章.pdf");  // a missing picture paints nothing, and no crash
        QVERIFY(QFileInfo(dir + "/图章.pdf").size() > 0);
    }

    // The pictures the screens show as stamps are installed beside the program.
    void printFolderInstalled()
    {
        // Only a run that sets this variable knows where the build folder is; otherwise the test
        // is skipped and not failed. A picture that is missing or can't be decoded gives a null
        // QImage, and its name is reported.
        const QString build = qEnvironmentVariable("TAVK_BUILD_DIR");
        if (build.isEmpty())
            QSKIP("TAVK_BUILD_DIR is not set (run through ctest)");
        for (const char *name : {"ysk.bmp", "wsk.bmp", "yjs.bmp", "wjs.bmp"})
            QVERIFY2(!QImage(build + "/PritFiles/" + QString::fromUtf8(name)).isNull(), name);
    }

    // The designer edits the text, previews the valid versions and saves back.
    void designerEditsAndSaves()
    {
        const QString dir = printFolder();
        const QString path = dir + "/日常事务表.apt";
        ReportEngine engine(std::make_shared<FakePrintDevice>(), [](const QString &, const QString &) {});
        // There is no file at this path yet, so the designer starts from the default layout and
        // the first successful save creates the file.
        engine.loadOrDefault(path);
        engine.addDataset(purchaseLines(), "进货明细");
        engine.setVariable("单据标题", "日常事务");
        {
            ReportDesigner designer(engine);
            QVERIFY(!designer.isModified());
            QVERIFY(designer.document().pages[0].texts().contains("日常事务"));
            // The editor has to show the reference and not the current value 日常事务. If the value
            // were written into the template, later prints would repeat the title of this one.
            QString text = designer.editor()->toPlainText();
            QVERIFY(text.contains("\"[单据标题]\""));
            // replace() changes text itself, so from here on it holds the edited template. The
            // later setPlainText(text) relies on this to bring the valid edit back after the
            // broken one.
            designer.editor()->setPlainText(text.replace("\"[单据标题]\"", "\"改过的[单据标题]\""));
            QVERIFY(designer.isModified());
            QVERIFY(designer.apply());
            QVERIFY(designer.document().pages[0].texts().contains("改过的日常事务"));

            // A broken text keeps the last good preview and is not saved.
            designer.editor()->setPlainText("{ \"bands\": [ ");
            QVERIFY(!designer.apply());
            QVERIFY(designer.statusText().startsWith("打印模板格式错误"));
            QVERIFY(designer.document().pages[0].texts().contains("改过的日常事务"));
            QVERIFY(!designer.save());
            // The earlier apply() succeeded and the failed save() followed it, yet no file is
            // there: applying changes the preview only, and an invalid text is refused before
            // anything is written.
            QVERIFY(!QFile::exists(path));

            designer.editor()->setPlainText(text);
            QVERIFY(designer.save());
            QVERIFY(designer.saved());
            QVERIFY(!designer.isModified());
        }
        // Saving also hands the template to the engine the designer was opened from, so
        // hasTemplate() turns true without another load.
        QVERIFY(engine.hasTemplate());
        // A second engine reads the file from disk, which shows that the saved text is complete
        // and does not depend on the first engine's state.
        ReportEngine again(std::make_shared<FakePrintDevice>(), [](const QString &, const QString &) {});
        again.loadFromFile(path);
        again.addDataset(purchaseLines(), "进货明细");
        again.setVariable("单据标题", "日常事务");
        QVERIFY(again.render().pages[0].texts().contains("改过的日常事务"));
        QVERIFY(again.render().pages[0].texts().contains("螺丝刀"));
    }

    // The designer as a form: choose an item in the tree, change its text
    // and place, insert a field from the list, add and remove items; the
    // preview follows and the file stays the template's text.
    void designerForm()
    {
        const QString dir = printFolder();
        const QString path = dir + "/商品进货单.apt";
        writeFile(path, BillTemplate);
        ReportEngine engine(std::make_shared<FakePrintDevice>(), [](const QString &, const QString &) {});
        engine.loadFromFile(path);
        engine.addDataset(purchaseLines(), "进货明细");
        engine.setVariable("单据标题", "测试公司采购单");
        engine.setVariable("经办人员", "李四");
        ReportDesigner designer(engine);
        // The tree has one top node for each of the seven bands. The numbers given to select() are
        // the band and, optionally, the item within it, both counted from zero as in the file.
        QCOMPARE(designer.tree()->topLevelItemCount(), 7);
        QVERIFY(!designer.isModified());

        designer.select(0, 0);  // the title's text
        QCOMPARE(designer.textBox()->text(), QString("[单据标题]"));
        designer.textBox()->setText("单号：");
        // The reference goes in behind the text just typed and does not replace it.
        designer.insertReference("[经办人员]");
        QCOMPARE(designer.textBox()->text(), QString("单号：[经办人员]"));
        QVERIFY(designer.isModified());
        // apply() is not called in this test: a change in the form reaches the preview at once,
        // and the template text in the editor follows as well, so the two ways of editing stay in
        // step.
        QVERIFY(designer.document().pages[0].texts().contains("单号：李四"));
        QVERIFY(designer.editor()->toPlainText().contains("单号：[经办人员]"));

        // A new text in the summary; removing the title's item.
        designer.select(5);
        // Band 5 is the summary, which already has a line and a text, so the new item gets index
        // 2. It is selected right away, since the next statement types into it without another
        // select().
        designer.addTextItem();
        designer.textBox()->setText("签收：__________");
        QVERIFY(designer.document().pages[0].texts().contains("签收：__________"));
        designer.select(0, 0);
        designer.removeSelected();
        // The text from the first edit must go from the preview together with its item. The title
        // band itself stays, and is saved with no items.
        QVERIFY(!designer.document().pages[0].texts().contains("单号：李四"));

        // A field the print does not have is named in the status line.
        designer.select(5, 2);
        designer.textBox()->setText("[没有的变量]");
        // An unknown name is no error, as it simply prints empty; the status line is where the
        // user learns of a misspelt variable. The valid text is put back afterwards so that the
        // saved file holds it.
        QVERIFY2(designer.statusText().contains("没有的变量"), qPrintable(designer.statusText()));
        designer.textBox()->setText("签收：__________");

        QVERIFY(designer.save());
        const ReportTemplate saved = ReportTemplate::load(path);
        QCOMPARE(saved.bands[0].items.size(), 0);
        QCOMPARE(saved.bands[5].items.last().text, QString("签收：__________"));
    }

    // A grouped grid prints each group's header across the whole row (not
    // cut to the first column), on A4, and the header text sizes no column.
    void groupedGridPrintsGroupHeadersAcross()
    {
        // The dataset works without a database: the fields are declared first, then it is opened
        // and filled through append, setValue and post.
        DataSet ds;
        ds.setMode(DataSet::Unconnected);
        ds.addField("客户", FieldType::String);
        ds.addField("单号", FieldType::String);
        ds.addField("金额", FieldType::Money);
        ds.open();
        // Two rows share a long customer name and one has a short one. The long name makes a
        // header that would not fit into one column, and its amounts add up to 12.5 + 3 = 15.50.
        const QList<std::tuple<QString, QString, QString>> rows{
            {"深圳市福田区好运来电脑商行", "X001", "12.5"}, {"深圳市福田区好运来电脑商行", "X002", "3"}, {"李四", "X003", "7"}};
        for (const auto &[customer, no, amount] : rows) {
            ds.append();
            ds.setValue("客户", customer);
            ds.setValue("单号", no);
            ds.setValue("金额", Money::fromString(amount).toVariant());
            ds.post();
        }
        DataGrid grid;
        grid.setColumns({GridColumn::text("客户"), GridColumn::text("单号"),
                         GridColumn::number("金额", "0.00", 80, FooterKind::Sum)});
        grid.setDataSet(&ds);
        grid.groupBy({"客户"});
        const ReportDocument doc = gridDocument(*grid.view(), GridPrintOptions{"应收明细", {}});
        QCOMPARE(doc.pageLayout.pageSize().id(), QPageSize::A4);
        // The width between the side margins of an A4 page: 210 - 2 × 12.7 = 184.6 mm. Each group
        // header has to be that wide.
        const qreal width = doc.pageLayout.fullRect(QPageLayout::Millimeter).width() - 2 * 12.7;
        QStringList headers;
        qreal firstColumn = 0;
        for (const PageItem &item : doc.pages.first().items) {
            if (item.text.contains("客户：")) {
                headers << item.text.trimmed();
                QVERIFY2(qAbs(item.rect.width() - width) < 0.01, qPrintable(item.text));
            }
            // Remembers the width of the 单号 column. It must be below the full width, or the long
            // header would have stretched a column or the columns would not stand side by side.
            if (item.text == "单号" || item.text == "X001")
                firstColumn = item.rect.width();
        }
        QCOMPARE(headers.size(), 2);
        QVERIFY2(headers.join('|').contains("▼ 客户：深圳市福田区好运来电脑商行（2 项）  金额=15.50"),
                 qPrintable(headers.join('|')));
        QVERIFY(firstColumn > 0 && firstColumn < width);
    }

    // A grid: its visible columns in order, header and footer rows on every page.
    void gridPrint()
    {
        QStandardItemModel model(0, 3);
        model.setHorizontalHeaderLabels({"商品名称", "内部编号", "金额"});
        // The amounts run from 1 to 150 and add up to 150 × 151 / 2 = 11325, the figure given as
        // footer text below. Each row has a name of its own so that the rows can be counted across
        // the pages.
        for (int i = 1; i <= 150; ++i)
            model.appendRow({new QStandardItem(QString("商品%1").arg(i)), new QStandardItem("X"),
                             new QStandardItem(QString::number(i))});
        QTableView view;
        view.setModel(&model);
        view.setColumnHidden(1, true);
        view.horizontalHeader()->moveSection(2, 0);  // 金额 shown first
        // The footer texts are given in the model's column order, not in the order shown. "不打印"
        // belongs to the hidden column 1 and must vanish with it.
        GridPrintOptions options{"库存查询", {"合计", "不打印", "11325"}};
        const ReportDocument doc = gridDocument(view, options);
        QVERIFY(doc.pageCount() >= 3);
        QCOMPARE(doc.pageLayout.pageSize().id(), QPageSize::A4);
        QStringList rows;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const QStringList texts = doc.pages[p].texts();
            // The page begins with the title, followed by the column headers as the user arranged
            // them: 金额 was moved to the front and 内部编号 is hidden.
            QCOMPARE(texts.mid(0, 3), QStringList({"库存查询", "金额", "商品名称"}));
            QVERIFY(texts.contains("合计"));
            QVERIFY(texts.contains("11325"));
            QVERIFY(!texts.contains("不打印"));
            QVERIFY(!texts.contains("内部编号"));
            QVERIFY(!texts.contains("X"));
            QCOMPARE(texts.last(), QString("第 %1 页，共 %2 页").arg(p + 1).arg(doc.pageCount()));
            qreal right = 0;
            for (const PageItem &item : doc.pages[p].items) {
                right = qMax(right, item.rect.right());
                if (item.rect.bottom() > 297.0 - 12.7 + 1e-6)
                    QFAIL("an item runs into the bottom margin");
                // The column header 商品名称 begins like the row texts and is repeated on each page,
                // so it is left out of the count.
                if (item.text.startsWith("商品") && item.text != "商品名称")
                    rows << item.text;
            }
            QCOMPARE(right, 210.0 - 12.7);  // scaled to the page width
        }
        QCOMPARE(rows.size(), 150);

        // A tree prints all its rows expanded; the preview goes to the device.
        QStandardItemModel tree;
        tree.setHorizontalHeaderLabels({"科目"});
        auto *parent = new QStandardItem("资产");
        parent->appendRow(new QStandardItem("现金"));
        // The model takes over the item, and the item owns its child, so nothing here is deleted
        // by hand.
        tree.appendRow(parent);
        QTreeView treeView;
        treeView.setModel(&tree);
        FakePrintDevice fake;
        // The node was not expanded in the view, but 现金 must still be printed. Its level shows as
        // two ideographic spaces (U+3000) before the text, because the document keeps no tree.
        previewGrid(fake, treeView, {"科目表", {}});
        QCOMPARE(fake.jobs.size(), 1);
        QCOMPARE(fake.jobs[0].mode, PrintMode::Preview);
        QCOMPARE(fake.jobs[0].job.name, QString("科目表"));
        QVERIFY(fake.jobs[0].job.document.pages[0].texts().contains(QString(2, QChar(0x3000)) + "现金"));
    }

    // Prints a widget as one picture on one page. The label is not shown on screen first; its size
    // comes from the resize alone. At 800 by 300, a picture 184.6 mm wide needs about 69 mm of
    // height in proportion, so the page width is the limit and not its height.
    void windowPrint()
    {
        QLabel label("客户挂账明细");
        label.resize(800, 300);
        FakePrintDevice fake;
        previewWidget(fake, label, "客户挂账");
        QCOMPARE(fake.jobs.size(), 1);
        const ReportDocument &doc = fake.jobs[0].job.document;
        QCOMPARE(doc.pageLayout.pageSize().id(), QPageSize::A4);
        QCOMPARE(doc.pageCount(), 1);
        const PageItem &picture = doc.pages[0].items.first();
        QCOMPARE(picture.kind, ReportItemKind::Picture);
        QVERIFY(!picture.image.isNull());
        QCOMPARE(picture.rect.width(), 210 - 2 * 12.7);  // a wide window fills the width
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc source has to be
// included after it; without that the meta-object code would be missing at link time.
TAVK_TEST_CLASS(ReportEngineTest)
#include "report_engine_test.moc"
