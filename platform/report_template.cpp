/*
 * Converts print templates between JSON and ReportTemplate, and loads and saves them as files.
 * Reading runs from load to fromJson, which settles the page setup first because paper and margins
 * limit the band heights, then takes the font, the bands and their items. The small readers share
 * one pattern: a missing or null key gives a default, and a value of the wrong type ends the read
 * through fail. Writing runs from save to toJson and leaves out many values that equal the
 * reader's defaults, so both sides must agree on those defaults.
 */
#include "platform/report_template.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QSaveFile>

namespace tavk {

namespace {

const char *const FormatName = "tavk-report";
// Written into saved files and also the highest version fromJson accepts.
constexpr int FormatVersion = 1;

struct NamedBand {
    ReportBandKind kind;
    const char *name;
};
// Read in both directions: fromJson looks up the kind by name, reportBandKindName the name by
// kind. A kind without an entry here would be saved with an empty name, which fromJson then
// refuses.
const NamedBand BandNames[] = {
    {ReportBandKind::Title, "title"},
    {ReportBandKind::PageHeader, "pageHeader"},
    {ReportBandKind::DetailHeader, "detailHeader"},
    {ReportBandKind::GroupHeader, "groupHeader"},
    {ReportBandKind::Detail, "detail"},
    {ReportBandKind::GroupFooter, "groupFooter"},
    {ReportBandKind::DetailFooter, "detailFooter"},
    {ReportBandKind::Summary, "summary"},
    {ReportBandKind::PageFooter, "pageFooter"},
};

struct NamedItem {
    ReportItemKind kind;
    const char *name;
};
const NamedItem ItemNames[] = {
    {ReportItemKind::Text, "text"},
    {ReportItemKind::Line, "line"},
    {ReportItemKind::Box, "box"},
    {ReportItemKind::Picture, "picture"},
};

struct NamedPaper {
    const char *name;
    QPageSize::PageSizeId id;
};
const NamedPaper Papers[] = {
    {"A3", QPageSize::A3}, {"A4", QPageSize::A4},         {"A5", QPageSize::A5},
    {"B5", QPageSize::B5}, {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal},
};

// Being noreturn, it lets the readers go on after a failed check as if the value were good, with
// no else branch or error result to pass up.
[[noreturn]] void fail(const QString &detail)
{
    throw ReportError(QStringLiteral("打印模板格式错误：") + detail);
}

// The where text is put in front of the error and grows with the nesting, so a bad key in the
// third item of the second band reads "第 2 个区域的第 3 项的…".
double number(const QJsonObject &o, const char *key, double fallback, const QString &where)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isDouble())
        fail(where + QStringLiteral("的“%1”应为数字").arg(QLatin1String(key)));
    return v.toDouble();
}

QString text(const QJsonObject &o, const char *key, const QString &where)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isString())
        fail(where + QStringLiteral("的“%1”应为文字").arg(QLatin1String(key)));
    return v.toString();
}

bool flag(const QJsonObject &o, const char *key, const QString &where)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return false;
    if (!v.isBool())
        fail(where + QStringLiteral("的“%1”应为 true 或 false").arg(QLatin1String(key)));
    return v.toBool();
}

// Goes through text, so a missing, null or empty colour gives the fallback. For a fill the
// fallback is an invalid QColor, which stands for no fill.
QColor color(const QJsonObject &o, const char *key, const QColor &fallback, const QString &where)
{
    const QString name = text(o, key, where);
    if (name.isEmpty())
        return fallback;
    const QColor c = QColor::fromString(name);
    if (!c.isValid())
        fail(where + QStringLiteral("的颜色“%1”无法识别").arg(name));
    return c;
}

// Without a font object the result is all unset: empty family, size 0 and no styles.
ReportFont readFont(const QJsonObject &parent, const QString &where)
{
    ReportFont f;
    const QJsonValue v = parent.value(QLatin1String("font"));
    if (v.isUndefined() || v.isNull())
        return f;
    if (!v.isObject())
        fail(where + QStringLiteral("的“font”应为对象"));
    const QJsonObject o = v.toObject();
    f.family = text(o, "family", where);
    f.size = number(o, "size", 0, where);
    // Size 0 has to pass, as it means the size is taken from the template's font.
    if (f.size < 0 || f.size > 200)
        fail(where + QStringLiteral("的字号超出范围"));
    f.bold = flag(o, "bold", where);
    f.italic = flag(o, "italic", where);
    f.underline = flag(o, "underline", where);
    return f;
}

// Leaves out what readFont would fill in by itself. A wholly unset font therefore gives an empty
// object, which writeItem drops and toJson writes as it is.
QJsonObject writeFont(const ReportFont &f)
{
    QJsonObject o;
    if (!f.family.isEmpty())
        o.insert(QStringLiteral("family"), f.family);
    if (f.size > 0)
        o.insert(QStringLiteral("size"), f.size);
    if (f.bold)
        o.insert(QStringLiteral("bold"), true);
    if (f.italic)
        o.insert(QStringLiteral("italic"), true);
    if (f.underline)
        o.insert(QStringLiteral("underline"), true);
    return o;
}

// Joins two separate keys into one set of flags. Missing keys give left and middle, the same pair
// ReportItem starts with; the names are matched in lower case only.
Qt::Alignment readAlign(const QJsonObject &o, const QString &where)
{
    Qt::Alignment h = Qt::AlignLeft;
    const QString a = text(o, "align", where);
    if (a == QLatin1String("center"))
        h = Qt::AlignHCenter;
    else if (a == QLatin1String("right"))
        h = Qt::AlignRight;
    else if (!a.isEmpty() && a != QLatin1String("left"))
        fail(where + QStringLiteral("的对齐方式“%1”无法识别（left、center、right）").arg(a));
    Qt::Alignment v = Qt::AlignVCenter;
    const QString va = text(o, "valign", where);
    if (va == QLatin1String("top"))
        v = Qt::AlignTop;
    else if (va == QLatin1String("bottom"))
        v = Qt::AlignBottom;
    else if (!va.isEmpty() && va != QLatin1String("middle"))
        fail(where + QStringLiteral("的垂直对齐“%1”无法识别（top、middle、bottom）").arg(va));
    return h | v;
}

QRectF readRect(const QJsonObject &o, const QString &where)
{
    const QJsonValue v = o.value(QLatin1String("rect"));
    if (v.isUndefined())
        fail(where + QStringLiteral("缺少位置“rect”"));
    // toArray gives an empty array for a value of another type, so this is harmless before the
    // check below. A null rect also ends up there, since only a missing one is caught above.
    const QJsonArray a = v.toArray();
    if (!v.isArray() || a.size() != 4)
        fail(where + QStringLiteral("的位置“rect”应为 [左, 上, 宽, 高]"));
    double n[4];
    for (int i = 0; i < 4; ++i) {
        if (!a.at(i).isDouble())
            fail(where + QStringLiteral("的位置“rect”应为 [左, 上, 宽, 高]"));
        n[i] = a.at(i).toDouble();
    }
    // Zero must stay allowed, because horizontal and vertical lines have no height or no width.
    // Left and top are not limited and may be negative.
    if (n[2] < 0 || n[3] < 0)
        fail(where + QStringLiteral("的宽度和高度不能为负"));
    return QRectF(n[0], n[1], n[2], n[3]);
}

ReportItem readItem(const QJsonValue &value, const QString &where)
{
    if (!value.isObject())
        fail(where + QStringLiteral("应为对象"));
    const QJsonObject o = value.toObject();
    ReportItem item;
    const QString type = text(o, "type", where);
    // A missing type reads as an empty text, matches no table entry and is refused like an unknown
    // one.
    bool known = false;
    for (const NamedItem &n : ItemNames) {
        if (type == QLatin1String(n.name)) {
            item.kind = n.kind;
            known = true;
        }
    }
    if (!known)
        fail(where + QStringLiteral("的类型“%1”无法识别（text、line、box、picture）").arg(type));
    item.rect = readRect(o, where);
    // One member serves two keys: a picture's "file" and the "text" of the other kinds. The kind
    // must be known before this line, and writeItem makes the same choice in reverse.
    item.text = text(o, item.kind == ReportItemKind::Picture ? "file" : "text", where);
    item.field = text(o, "field", where);
    item.mask = text(o, "mask", where);
    item.align = readAlign(o, where);
    item.wrap = flag(o, "wrap", where);
    item.frame = flag(o, "frame", where);
    item.font = readFont(o, where);
    // The 0.2 here, the default in ReportItem and the comparison in writeItem must stay equal. If
    // one changed alone, a width left out on saving would come back different.
    item.lineWidth = number(o, "lineWidth", 0.2, where);
    if (item.lineWidth < 0 || item.lineWidth > 20)
        fail(where + QStringLiteral("的线宽超出范围"));
    item.color = color(o, "color", Qt::black, where);
    item.fill = color(o, "fill", QColor(), where);
    return item;
}

// Writes the keys readItem understands and skips values that match its defaults, which keeps a
// hand-edited file short.
QJsonObject writeItem(const ReportItem &item)
{
    QJsonObject o;
    for (const NamedItem &n : ItemNames) {
        if (n.kind == item.kind)
            o.insert(QStringLiteral("type"), QLatin1String(n.name));
    }
    o.insert(QStringLiteral("rect"), QJsonArray{item.rect.x(), item.rect.y(), item.rect.width(), item.rect.height()});
    if (!item.text.isEmpty())
        o.insert(item.kind == ReportItemKind::Picture ? QStringLiteral("file") : QStringLiteral("text"), item.text);
    if (!item.field.isEmpty())
        o.insert(QStringLiteral("field"), item.field);
    if (!item.mask.isEmpty())
        o.insert(QStringLiteral("mask"), item.mask);
    // Alignment, wrapping, frame and font are written for text items only. Left and middle get no
    // key, as readAlign returns them when the key is missing.
    if (item.kind == ReportItemKind::Text) {
        if (item.align & Qt::AlignHCenter)
            o.insert(QStringLiteral("align"), QStringLiteral("center"));
        else if (item.align & Qt::AlignRight)
            o.insert(QStringLiteral("align"), QStringLiteral("right"));
        if (item.align & Qt::AlignTop)
            o.insert(QStringLiteral("valign"), QStringLiteral("top"));
        else if (item.align & Qt::AlignBottom)
            o.insert(QStringLiteral("valign"), QStringLiteral("bottom"));
        if (item.wrap)
            o.insert(QStringLiteral("wrap"), true);
        if (item.frame)
            o.insert(QStringLiteral("frame"), true);
        const QJsonObject font = writeFont(item.font);
        if (!font.isEmpty())
            o.insert(QStringLiteral("font"), font);
    }
    // A width is kept only where something is drawn with it: lines, boxes and framed items.
    const bool drawsLines = item.kind == ReportItemKind::Line || item.kind == ReportItemKind::Box || item.frame;
    if (drawsLines && !qFuzzyCompare(item.lineWidth, 0.2))
        o.insert(QStringLiteral("lineWidth"), item.lineWidth);
    // Colours are saved as "#rrggbb" whatever form was read, so "red" comes back as "#ff0000".
    if (item.color != QColor(Qt::black))
        o.insert(QStringLiteral("color"), item.color.name());
    if (item.fill.isValid())
        o.insert(QStringLiteral("fill"), item.fill.name());
    return o;
}

}  // namespace

QString reportBandKindName(ReportBandKind kind)
{
    for (const NamedBand &n : BandNames) {
        if (n.kind == kind)
            return QLatin1String(n.name);
    }
    return {};
}

QPageLayout ReportPageSetup::pageLayout() const
{
    // A4 stays in force when the paper name matches neither "Custom" nor the table.
    QPageSize size(QPageSize::A4);
    if (paper.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0) {
        // With ExactMatch the given millimetres are kept; the default fuzzy matching could replace
        // them with a standard size that is close.
        size = QPageSize(customSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    } else {
        for (const NamedPaper &p : Papers) {
            if (paper.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
                size = QPageSize(p.id);
        }
    }
    // Orientation only swaps a sheet; a receipt roll is given as it runs.
    QPageLayout layout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
    // Must come before setMargins, which in standard mode rejects margins outside the layout's
    // limits.
    layout.setMode(QPageLayout::FullPageMode);  // our margins, not the printer's minimum
    layout.setMargins(margins);
    return layout;
}

// The full rectangle already follows the orientation: A4 with 10 mm margins gives 190 x 277
// upright and 277 x 190 in landscape. Margins wider than the paper give 0, not a negative size,
// and fromJson tests for that.
QSizeF ReportPageSetup::contentSize() const
{
    const QRectF full = pageLayout().fullRect(QPageLayout::Millimeter);
    return QSizeF(qMax(0.0, full.width() - margins.left() - margins.right()),
                  qMax(0.0, full.height() - margins.top() - margins.bottom()));
}

ReportTemplate ReportTemplate::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        // The offset as a line number, which the designer's editor shows.
        const int line = int(json.left(error.offset).count('\n')) + 1;
        fail(QStringLiteral("第 %1 行：%2").arg(line).arg(error.errorString()));
    }
    if (!doc.isObject())
        fail(QStringLiteral("文件应为一个 JSON 对象"));
    const QJsonObject root = doc.object();
    const QString where = QStringLiteral("模板");
    const QString format = text(root, "format", where);
    // A file without a "format" key is accepted; only a different name is refused.
    if (!format.isEmpty() && format != QLatin1String(FormatName))
        fail(QStringLiteral("不是本程序的打印模板（format 为“%1”）").arg(format));
    // A missing version counts as the current one and lower numbers pass, so only a file marked
    // newer, such as 2, stops here.
    if (number(root, "version", FormatVersion, where) > FormatVersion)
        fail(QStringLiteral("模板版本比本程序新，请升级程序"));

    ReportTemplate t;
    const QJsonValue pageValue = root.value(QLatin1String("page"));
    // A missing page keeps the defaults of ReportPageSetup. A null page is neither an object nor
    // undefined and fails below, unlike a null number or text; margins work the same way.
    if (pageValue.isObject()) {
        const QJsonObject p = pageValue.toObject();
        const QString pw = QStringLiteral("纸张设置");
        const QString paper = text(p, "paper", pw);
        if (!paper.isEmpty()) {
            bool known = paper.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0;
            for (const NamedPaper &n : Papers)
                known = known || paper.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0;
            if (!known)
                fail(QStringLiteral("纸张“%1”无法识别（A3、A4、A5、B5、Letter、Legal、Custom）").arg(paper));
            // Kept as spelled in the file, so "a4" stays "a4" and is saved that way. Later
            // comparisons of the paper name must therefore ignore case too.
            t.page.paper = paper;
        }
        if (t.page.paper.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0) {
            // The fallback of 0 lies below the 10 mm minimum, which makes width and height
            // compulsory for custom paper.
            t.page.customSize = QSizeF(number(p, "width", 0, pw), number(p, "height", 0, pw));
            if (t.page.customSize.width() < 10 || t.page.customSize.height() < 10 || t.page.customSize.width() > 2000
                || t.page.customSize.height() > 5000)
                fail(QStringLiteral("自定义纸张的宽度和高度（毫米）超出范围"));
        }
        const QString orientation = text(p, "orientation", pw);
        if (orientation == QLatin1String("landscape"))
            t.page.landscape = true;
        else if (!orientation.isEmpty() && orientation != QLatin1String("portrait"))
            fail(QStringLiteral("纸张方向“%1”无法识别（portrait、landscape）").arg(orientation));
        const QJsonValue m = p.value(QLatin1String("margins"));
        if (m.isObject()) {
            const QJsonObject mo = m.toObject();
            // Each side falls back to 10 mm by itself, so a file may give just the one it changes.
            t.page.margins = QMarginsF(number(mo, "left", 10, pw), number(mo, "top", 10, pw),
                                       number(mo, "right", 10, pw), number(mo, "bottom", 10, pw));
            if (t.page.margins.left() < 0 || t.page.margins.top() < 0 || t.page.margins.right() < 0
                || t.page.margins.bottom() < 0)
                fail(QStringLiteral("页边距不能为负"));
        } else if (!m.isUndefined()) {
            fail(QStringLiteral("页边距“margins”应为对象"));
        }
    } else if (!pageValue.isUndefined()) {
        fail(QStringLiteral("纸张设置“page”应为对象"));
    }
    // Needs paper, orientation and margins to be final. A custom paper 15 mm wide passes the size
    // check, but with default margins 15 - 10 - 10 is below zero, contentSize gives 0 and the
    // template is refused.
    const QSizeF content = t.page.contentSize();
    if (content.width() <= 0 || content.height() <= 0)
        fail(QStringLiteral("页边距超过了纸张大小"));

    const ReportFont font = readFont(root, where);
    // Family and size replace the built-in font only when given, so items that inherit from it
    // still find a usable family and size.
    if (!font.family.isEmpty())
        t.font.family = font.family;
    if (font.size > 0)
        t.font.size = font.size;
    // The styles have no unset state, so they are copied as read, with false for a missing key.
    t.font.bold = font.bold;
    t.font.italic = font.italic;
    t.font.underline = font.underline;

    const QJsonValue bandsValue = root.value(QLatin1String("bands"));
    // Without a "bands" key the template simply has no bands; null is an error.
    if (!bandsValue.isUndefined() && !bandsValue.isArray())
        fail(QStringLiteral("区域列表“bands”应为数组"));
    const QJsonArray bands = bandsValue.toArray();
    for (int i = 0; i < bands.size(); ++i) {
        const QString bw = QStringLiteral("第 %1 个区域").arg(i + 1);
        if (!bands.at(i).isObject())
            fail(bw + QStringLiteral("应为对象"));
        const QJsonObject b = bands.at(i).toObject();
        ReportBand band;
        const QString kind = text(b, "band", bw);
        bool known = false;
        for (const NamedBand &n : BandNames) {
            if (kind == QLatin1String(n.name)) {
                band.kind = n.kind;
                known = true;
            }
        }
        if (!known)
            fail(bw + QStringLiteral("的类型“%1”无法识别").arg(kind));
        band.dataset = text(b, "dataset", bw);
        band.field = text(b, "field", bw);
        band.height = number(b, "height", 6, bw);
        band.onlyWithRows = flag(b, "onlyWithRows", bw);
        // The limit is the height inside the margins, 277 mm on upright A4 with default margins.
        // It applies to the fallback of 6 as well: on a 25 mm high paper with 10 mm margins only 5
        // mm remain, so a band there must state a smaller height.
        if (band.height < 0 || band.height > content.height())
            fail(bw + QStringLiteral("的高度超出了页面"));
        // Other kinds may carry a dataset or field too; they are read and saved without being
        // required.
        const bool needsDataset = band.kind == ReportBandKind::Detail || band.kind == ReportBandKind::DetailHeader
                                  || band.kind == ReportBandKind::DetailFooter
                                  || band.kind == ReportBandKind::GroupHeader
                                  || band.kind == ReportBandKind::GroupFooter;
        if (needsDataset && band.dataset.isEmpty())
            fail(bw + QStringLiteral("缺少数据集名称“dataset”"));
        if ((band.kind == ReportBandKind::GroupHeader || band.kind == ReportBandKind::GroupFooter)
            && band.field.isEmpty())
            fail(bw + QStringLiteral("缺少分组字段“field”"));
        const QJsonValue items = b.value(QLatin1String("items"));
        if (!items.isUndefined() && !items.isArray())
            fail(bw + QStringLiteral("的项目列表“items”应为数组"));
        const QJsonArray list = items.toArray();
        for (int j = 0; j < list.size(); ++j)
            band.items.append(readItem(list.at(j), bw + QStringLiteral("的第 %1 项").arg(j + 1)));
        t.bands.append(band);
    }
    return t;
}

// Page settings and band heights are written even when they equal the defaults. QJsonObject sorts
// its keys by name, so the order of the inserts does not show in the file, while bands and items
// are arrays and keep their order.
QByteArray ReportTemplate::toJson() const
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), QLatin1String(FormatName));
    root.insert(QStringLiteral("version"), FormatVersion);
    QJsonObject p;
    p.insert(QStringLiteral("paper"), page.paper);
    if (page.paper.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0) {
        p.insert(QStringLiteral("width"), page.customSize.width());
        p.insert(QStringLiteral("height"), page.customSize.height());
    }
    p.insert(QStringLiteral("orientation"), page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    p.insert(QStringLiteral("margins"), QJsonObject{{QStringLiteral("left"), page.margins.left()},
                                                    {QStringLiteral("top"), page.margins.top()},
                                                    {QStringLiteral("right"), page.margins.right()},
                                                    {QStringLiteral("bottom"), page.margins.bottom()}});
    root.insert(QStringLiteral("page"), p);
    root.insert(QStringLiteral("font"), writeFont(font));
    QJsonArray bandList;
    for (const ReportBand &band : bands) {
        QJsonObject b;
        b.insert(QStringLiteral("band"), reportBandKindName(band.kind));
        if (!band.dataset.isEmpty())
            b.insert(QStringLiteral("dataset"), band.dataset);
        if (!band.field.isEmpty())
            b.insert(QStringLiteral("field"), band.field);
        b.insert(QStringLiteral("height"), band.height);
        if (band.onlyWithRows)
            b.insert(QStringLiteral("onlyWithRows"), true);
        QJsonArray items;
        for (const ReportItem &item : band.items)
            items.append(writeItem(item));
        b.insert(QStringLiteral("items"), items);
        bandList.append(b);
    }
    root.insert(QStringLiteral("bands"), bandList);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

ReportTemplate ReportTemplate::load(const QString &path)
{
    QFile file(path);
    // Tested before opening so that a missing file gets its own message; a folder at that path is
    // reported the same way.
    if (!QFileInfo(path).isFile())
        throw ReportError(QStringLiteral("找不到打印模板：") + path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("无法读取打印模板：%1（%2）").arg(path, file.errorString()));
    try {
        return fromJson(file.readAll());
    } catch (const ReportError &e) {
        // fromJson knows nothing of files, so the path is added here, after the message that says
        // what is wrong.
        throw ReportError(e.message() + QStringLiteral("（") + path + QStringLiteral("）"));
    }
}

void ReportTemplate::save(const QString &path) const
{
    QSaveFile file(path);
    // The steps stop at the first failure. Until commit succeeds the data sits in a temporary
    // file, so a full disk leaves an existing template at that path as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(toJson()) < 0 || !file.commit())
        throw ReportError(QStringLiteral("无法保存打印模板：%1（%2）").arg(path, file.errorString()));
}

}  // namespace tavk
