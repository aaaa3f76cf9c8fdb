/*
 * Fills a database with products, partners and sales for the benchmarks. Products and sales draw
 * from a generator seeded by the caller, so the same arguments give the same rows; partners follow
 * from their ids alone. Rows are collected in memory and written in batches inside one transaction
 * per function. Sales refer to product ids from 1 up, so the products should be loaded first and
 * be at least as many. After a load settleAfterLoad brings statistics and storage into a steady
 * state; the functions above it leave that call to their caller.
 */
#include "bench/generator.h"

#include "core/services/movement_kinds.h"
#include "platform/money.h"
#include "platform/reader_lanes.h"
#include "schema/schema.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

namespace tavk::bench {

namespace {

// text is UTF-8 and initials plain ASCII, so the two are decoded differently. Initials are not
// unique: 绿茶 and 凉茶 are both LC, and so a mnemonic can match several products.
struct Word {
    const char *text;
    const char *initials;  // the mnemonic a shop would type
};

// The words of one group share its unit and category stem, which keeps a product's name, unit and
// category in step.
struct Group {
    const char *category;
    const char *unit;
    QVector<Word> words;
};

// Built on the first call and kept. Entries are picked by a random index, so adding, removing or
// moving one changes the products a seed gives; the same holds for the lists below.
const QVector<Word> &brands()
{
    static const QVector<Word> list = {
        {"康师傅", "KSF"},   {"统一", "TY"},       {"农夫", "NF"},     {"娃哈哈", "WHH"},  {"伊利", "YL"},
        {"蒙牛", "MN"},      {"旺旺", "WW"},       {"达利园", "DLY"},  {"金龙鱼", "JLY"},  {"海天", "HT"},
        {"得力", "DL"},      {"晨光", "CG"},       {"联想", "LX"},     {"罗技", "LJ"},     {"小米", "XM"},
        {"华为", "HW"},      {"清风", "QF"},       {"心相印", "XXY"},  {"立白", "LB"},     {"雕牌", "DP"},
        {"高露洁", "GLJ"},   {"佳洁士", "JJS"},    {"海飞丝", "HFS"},  {"舒肤佳", "SFJ"},  {"百事", "BS"},
        {"可口", "KK"},      {"三只松鼠", "SZSS"}, {"良品铺子", "LPPZ"}, {"好丽友", "HLY"}, {"乐事", "LS"},
        {"美的", "MD"},      {"苏泊尔", "SBE"},    {"九阳", "JY"},     {"格力", "GL"},     {"飞利浦", "FLP"},
        {"公牛", "GN"},      {"南孚", "NF"},       {"雪花", "XH"},     {"青岛", "QD"},     {"五粮液", "WLY"},
        {"老干妈", "LGM"},   {"李锦记", "LJJ"},    {"福临门", "FLM"},  {"鲁花", "LH"},     {"双汇", "SH"},
        {"思念", "SN"},      {"三全", "SQ"},       {"金士顿", "JSD"},  {"西部数据", "XBSJ"}, {"普联", "PL"},
    };
    return list;
}

const QVector<Word> &variants()
{
    static const QVector<Word> list = {
        {"原味", "YW"}, {"麻辣", "ML"}, {"香辣", "XL"}, {"草莓", "CM"}, {"柠檬", "NM"}, {"蓝色", "LS"},
        {"黑色", "HS"}, {"白色", "BS"}, {"经典", "JD"}, {"升级", "SJ"}, {"无糖", "WT"}, {"低脂", "DZ"},
    };
    return list;
}

// A group is drawn first and then a word within it, so words of a short group come up more often:
// one of the 6 in 酒类 has a chance of 1 in 72, one of the 20 in 饮料 1 in 240.
const QVector<Group> &groups()
{
    static const QVector<Group> list = {
        {"饮料", "瓶",
         {{"矿泉水", "KQS"}, {"纯净水", "CJS"}, {"苏打水", "SDS"}, {"绿茶", "LC"}, {"红茶", "HC"}, {"冰红茶", "BHC"},
          {"乌龙茶", "WLC"}, {"茉莉花茶", "MLHC"}, {"可乐", "KL"}, {"雪碧", "XB"}, {"橙汁", "CZ"}, {"苹果汁", "PGZ"},
          {"椰子汁", "YZZ"}, {"酸梅汤", "SMT"}, {"凉茶", "LC"}, {"功能饮料", "GNYL"}, {"运动饮料", "YDYL"},
          {"咖啡", "KF"}, {"奶茶", "NC"}, {"豆奶", "DN"}}},
        {"乳品", "盒",
         {{"纯牛奶", "CNN"}, {"酸奶", "SN"}, {"早餐奶", "ZCN"}, {"奶粉", "NF"}, {"奶酪", "NL"}, {"乳酸菌", "RSJ"},
          {"核桃奶", "HTN"}, {"高钙奶", "GGN"}}},
        {"方便食品", "包",
         {{"红烧牛肉面", "HSNRM"}, {"酸菜牛肉面", "SCNRM"}, {"老坛酸菜面", "LTSCM"}, {"海鲜面", "HXM"}, {"拌面", "BM"},
          {"米粉", "MF"}, {"粉丝", "FS"}, {"火腿肠", "HTC"}, {"八宝粥", "BBZ"}, {"挂面", "GM"}, {"自热火锅", "ZRHG"},
          {"速冻水饺", "SDSJ"}, {"汤圆", "TY"}, {"午餐肉", "WCR"}, {"罐头", "GT"}}},
        {"休闲零食", "袋",
         {{"薯片", "SP"}, {"饼干", "BG"}, {"苏打饼干", "SDBG"}, {"巧克力", "QKL"}, {"瓜子", "GZ"}, {"花生", "HS"},
          {"开心果", "KXG"}, {"牛肉干", "NRG"}, {"猪肉脯", "ZRP"}, {"鸭脖", "YB"}, {"鸡爪", "JZ"}, {"果冻", "GD"},
          {"糖果", "TG"}, {"口香糖", "KXT"}, {"蛋糕", "DG"}, {"面包", "MB"}, {"锅巴", "GB"}, {"海苔", "HT"},
          {"坚果", "JG"}, {"话梅", "HM"}}},
        {"粮油调味", "袋",
         {{"大米", "DM"}, {"面粉", "MF"}, {"花生油", "HSY"}, {"菜籽油", "CZY"}, {"调和油", "THY"}, {"酱油", "JY"},
          {"生抽", "SC"}, {"老抽", "LC"}, {"食醋", "SC"}, {"食盐", "SY"}, {"白糖", "BT"}, {"味精", "WJ"},
          {"鸡精", "JJ"}, {"蚝油", "HY"}, {"辣椒酱", "LJJ"}, {"豆瓣酱", "DBJ"}, {"火锅底料", "HGDL"}, {"料酒", "LJ"}}},
        {"酒类", "瓶", {{"啤酒", "PJ"}, {"白酒", "BJ"}, {"红酒", "HJ"}, {"黄酒", "HJ"}, {"米酒", "MJ"}, {"果酒", "GJ"}}},
        {"日用百货", "个",
         {{"洗发水", "XFS"}, {"护发素", "HFS"}, {"沐浴露", "MYL"}, {"香皂", "XZ"}, {"洗手液", "XSY"}, {"牙膏", "YG"},
          {"牙刷", "YS"}, {"漱口水", "SKS"}, {"毛巾", "MJ"}, {"浴巾", "YJ"}, {"纸巾", "ZJ"}, {"卷纸", "JZ"},
          {"湿巾", "SJ"}, {"洗衣粉", "XYF"}, {"洗衣液", "XYY"}, {"洗洁精", "XJJ"}, {"垃圾袋", "LJD"},
          {"保鲜膜", "BXM"}, {"衣架", "YJ"}, {"拖把", "TB"}}},
        {"个护美妆", "支",
         {{"面霜", "MS"}, {"乳液", "RY"}, {"洗面奶", "XMN"}, {"防晒霜", "FSS"}, {"口红", "KH"}, {"护手霜", "HSS"},
          {"剃须刀", "TXD"}, {"卫生巾", "WSJ"}}},
        {"文具", "支",
         {{"圆珠笔", "YZB"}, {"中性笔", "ZXB"}, {"钢笔", "GB"}, {"铅笔", "QB"}, {"笔记本", "BJB"}, {"便签纸", "BQZ"},
          {"橡皮", "XP"}, {"文件夹", "WJJ"}, {"订书机", "DSJ"}, {"计算器", "JSQ"}, {"胶水", "JS"}, {"剪刀", "JD"},
          {"尺子", "CZ"}, {"打印纸", "DYZ"}}},
        {"电脑配件", "个",
         {{"数据线", "SJX"}, {"充电器", "CDQ"}, {"充电宝", "CDB"}, {"耳机", "EJ"}, {"音箱", "YX"}, {"鼠标", "SB"},
          {"键盘", "JP"}, {"鼠标垫", "SBD"}, {"硬盘", "YP"}, {"固态硬盘", "GTYP"}, {"移动硬盘", "YDYP"}, {"U盘", "UP"},
          {"内存条", "NCT"}, {"显卡", "XK"}, {"主板", "ZB"}, {"显示器", "XSQ"}, {"路由器", "LYQ"}, {"网线", "WX"},
          {"摄像头", "SXT"}, {"打印机", "DYJ"}}},
        {"家用电器", "台",
         {{"电饭煲", "DFB"}, {"电水壶", "DSH"}, {"微波炉", "WBL"}, {"电风扇", "DFS"}, {"吹风机", "CFJ"},
          {"电磁炉", "DCL"}, {"榨汁机", "ZZJ"}, {"豆浆机", "DJJ"}, {"台灯", "TD"}, {"插座", "CZ"}}},
        {"五金工具", "把",
         {{"螺丝刀", "LSD"}, {"扳手", "BS"}, {"钳子", "QZ"}, {"锤子", "CZ"}, {"卷尺", "JC"}, {"电钻", "DZ"},
          {"胶带", "JD"}, {"灯泡", "DP"}, {"电池", "DC"}, {"锁具", "SJ"}}},
    };
    return list;
}

const QStringList &sizes()
{
    static const QStringList list = {"250ml", "500ml", "1.5L", "100g", "200g", "500g", "1kg", "5kg",
                                     "10支装", "12包", "24瓶/箱", "标准装", "家庭装", "迷你装"};
    return list;
}

const QStringList &places()
{
    static const QStringList list = {"广东", "浙江", "江苏", "山东", "上海", "福建", "四川", "河南"};
    return list;
}

}  // namespace

// Writes products 1 to count, each with one price row. It does not look for ids already present,
// unlike the partner and customer loads.
void generateProducts(Db &db, int count, quint32 seed)
{
    QRandomGenerator rng(seed);
    // A load of this size in one transaction: PostgreSQL counts the
    // characters by category once afterwards rather than statement by
    // statement (each count row would pile up a version per statement).
    const QStringList letterTriggers = {QStringLiteral("商品资料_类别字_ai"), QStringLiteral("商品资料_类别字_au"),
                                        QStringLiteral("商品资料_类别字_ad")};
    if (db.isPostgres())
        for (const QString &trigger : letterTriggers)
            db.exec(QStringLiteral("alter table 商品资料 disable trigger ") + trigger);
    Transaction tx(db);
    const QStringList productColumns = {
        QStringLiteral("商品编号"), QStringLiteral("品名"),   QStringLiteral("规格"),     QStringLiteral("类别"),
        QStringLiteral("产地"),     QStringLiteral("单位"),   QStringLiteral("条形码"),   QStringLiteral("条码助记"),
        QStringLiteral("进价"),     QStringLiteral("平均价"), QStringLiteral("报价"),     QStringLiteral("一级价"),
        QStringLiteral("二级价"),   QStringLiteral("贵宾价"), QStringLiteral("现有库存"), QStringLiteral("停用"),
        QStringLiteral("关联商品"), QStringLiteral("散比例")};
    const QStringList priceColumns = {QStringLiteral("编号"), QStringLiteral("商品编号"), QStringLiteral("单位"),
                                      QStringLiteral("销售价"), QStringLiteral("比例"), QStringLiteral("默认单位")};
    QVector<QVariantList> products, prices;
    // Writes both buffers together, products ahead of the price rows that name them, and empties
    // them for the next batch.
    auto flush = [&] {
        db.insertRows(QStringLiteral("商品资料"), productColumns, products);
        db.insertRows(QStringLiteral("商品价格"), priceColumns, prices);
        products.clear();
        prices.clear();
    };
    // A raw unit is a hundredth of a cent, hence the factor: 1250 cents become raw 125000, which
    // is 12.50.
    auto money = [](qint64 cents) { return Money::fromRaw(cents * 100).toVariant(); };
    for (int id = 1; id <= count; ++id) {
        // Each draw stands in its own statement, so their order is fixed. Adding, dropping or
        // swapping one shifts all the values drawn after it, for this product and the following
        // ones.
        const Word &brand = brands()[rng.bounded(brands().size())];
        const Word &variant = variants()[rng.bounded(variants().size())];
        const Group &group = groups()[rng.bounded(groups().size())];
        const Word &word = group.words[rng.bounded(group.words.size())];
        const QString size = sizes()[rng.bounded(sizes().size())];
        const QString name = QString::fromUtf8(brand.text) + QString::fromUtf8(variant.text) +
                             QString::fromUtf8(word.text) + QLatin1Char(' ') + size;
        const QString mnemonic = QString::fromLatin1(brand.initials) + QString::fromLatin1(variant.initials) +
                                 QString::fromLatin1(word.initials);
        // Six sub-categories per group, as shops split their shelves.
        const QString category = QString::fromUtf8(group.category) + QStringLiteral("%1").arg(1 + id % 6, 2, 10, QLatin1Char('0'));
        // The id is added to an eleven-digit base, so every code is unique and 13 digits long:
        // product 7 gets 6910000000007.
        const QString barcode = QStringLiteral("69%1").arg(10000000000LL + id, 11, 10, QLatin1Char('0'));
        const qint64 cost = 50 + rng.bounded(50000);  // in cents
        // The markup is 10 to 49 percent in whole cents. A cost of 1000 with a draw of 15 sells at
        // 1250, and the lower price levels, cut to whole cents, become 1187, 1125 and 1062.
        const qint64 sale = cost + cost * (10 + rng.bounded(40)) / 100;
        const QString place = places()[rng.bounded(places().size())];
        const int stock = int(rng.bounded(500));
        const int stopped = rng.bounded(100) < 2 ? 1 : 0;  // a few discontinued lines
        // The order must match productColumns. Purchase and average price start out equal, and the
        // last two values are the same for every product.
        products.append({id, name, size, category, place, QString::fromUtf8(group.unit), barcode, mnemonic, money(cost),
                         money(cost), money(sale), money(sale * 95 / 100), money(sale * 90 / 100), money(sale * 85 / 100),
                         stock, stopped, 0, 1});
        // The price row takes the product's id as its own number, and its unit and sale price
        // repeat those of the product.
        prices.append({id, id, QString::fromUtf8(group.unit), money(sale), 1, 1});
        if (products.size() == 1024)
            flush();
    }
    flush();
    tx.commit();
    // Once the load is committed the triggers go back on, and the recount supplies the character
    // counts they did not keep meanwhile. On SQLite they were never switched off, so nothing is
    // left to do.
    if (db.isPostgres()) {
        for (const QString &trigger : letterTriggers)
            db.exec(QStringLiteral("alter table 商品资料 enable trigger ") + trigger);
        schema::recountLetters(db);
    }
}

// Brings customers and suppliers up to ids 1 to count. Rows that exist already are neither changed
// nor written twice, so it can run on a database that holds its system rows.
void generatePartners(Db &db, int count)
{
    Transaction tx(db);
    for (const char *table : {"Quenda_客户资料", "供货商资料"}) {
        const QString t = QString::fromUtf8(table);
        QSet<int> present;
        for (const QVariantList &r : db.select(QStringLiteral("select 编号 from %1 where 编号<=:a").arg(t),
                                               {{QStringLiteral("a"), count}}).rows)
            present.insert(r.value(0).toInt());
        // Only customers are marked company or private person.
        const bool customers = t == QLatin1String("Quenda_客户资料");
        QVector<QVariantList> rows;
        for (int id = 1; id <= count; ++id) {
            if (present.contains(id))
                continue;
            // Every twentieth partner is stopped. Every tenth customer gets 公私 1, so the stopped
            // customers all carry it too.
            rows.append({id, QStringLiteral("单位%1").arg(id), id % 20 == 0 ? 1 : 0});
            if (customers)
                rows.last().append(id % 10 == 0 ? 1 : 0);
        }
        QStringList columns = {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("停用")};
        // The column is added under the same condition as the extra value above; the two must stay
        // together or the rows no longer fit the columns.
        if (customers)
            columns << QStringLiteral("公私");
        db.insertRows(t, columns, rows);
    }
    tx.commit();
}

// Spreads the bills evenly over 2000 days and the lines evenly over the bills. Each line also
// gives one outgoing movement; stock quantities are not written here. walkInBills should not
// exceed bills, as a bill can count as walk-in only once.
void generateSales(Db &db, int products, int bills, int walkInBills, int lines, quint32 seed)
{
    QRandomGenerator rng(seed);
    Transaction tx(db);
    // Customer 1 is the walk-in customer; the others are shops' regulars.
    // A fresh database already holds customer 1 (a system row), so only the
    // missing ones are written.
    const int customers = std::max(2, bills / 50);
    QSet<int> present;
    for (const QVariantList &r : db.select(QStringLiteral("select 编号 from Quenda_客户资料 where 编号<=:a"),
                                           {{QStringLiteral("a"), customers}}).rows)
        present.insert(r.value(0).toInt());
    QVector<QVariantList> rows;
    for (int id = 1; id <= customers; ++id)
        if (!present.contains(id))
            rows.append({id, id == 1 ? QStringLiteral("零售客户") : QStringLiteral("客户%1").arg(id)});
    db.insertRows(QStringLiteral("Quenda_客户资料"), {QStringLiteral("编号"), QStringLiteral("名称")}, rows);

    const QStringList headerColumns = {QStringLiteral("销售单号"), QStringLiteral("销售日期"), QStringLiteral("输入日期"),
                                       QStringLiteral("客户编号"), QStringLiteral("销售仓库"), QStringLiteral("销售员"),
                                       QStringLiteral("开单人员"), QStringLiteral("销售总额"), QStringLiteral("实收金额")};
    const QStringList lineColumns = {QStringLiteral("单号"),     QStringLiteral("商品编号"), QStringLiteral("单位编号"),
                                     QStringLiteral("数量"),     QStringLiteral("商品价格"), QStringLiteral("进价"),
                                     QStringLiteral("客户订单号")};
    const QStringList moveColumns = {QStringLiteral("单号"),   QStringLiteral("商品编号"), QStringLiteral("日期"),
                                     QStringLiteral("进出仓"), QStringLiteral("进数量"),   QStringLiteral("出数量"),
                                     QStringLiteral("类型"),   QStringLiteral("价格")};
    QVector<QVariantList> headers, lineRows, moves;
    // Headers, lines and movements are flushed as one, so a batch always holds whole bills.
    auto flush = [&] {
        db.insertRows(QStringLiteral("销售主表"), headerColumns, headers);
        db.insertRows(QStringLiteral("销售明细"), lineColumns, lineRows);
        db.insertRows(QStringLiteral("商品流通表"), moveColumns, moves);
        headers.clear();
        lineRows.clear();
        moves.clear();
    };
    const QDate first(2020, 1, 1);
    for (int b = 0; b < bills; ++b) {
        // Walk-in bills spread over the years like the others.
        const bool walkIn = qint64(b) * walkInBills / bills != qint64(b + 1) * walkInBills / bills;
        const int customer = walkIn ? 1 : 2 + int(rng.bounded(customers - 1));
        // Dates rise with the bill number from 2020-01-01 and end at 2025-06-22 at the latest,
        // 1999 days on.
        const QDate day = first.addDays(qint64(b) * 2000 / bills);
        const QString date = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
        // The running number alone makes the bill number unique; the date in front only gives it
        // the look of a daily series.
        const QString no = QStringLiteral("X") + day.toString(QStringLiteral("yyMMdd")) + QStringLiteral("%1").arg(b, 8, 10, QLatin1Char('0'));
        // The bills' lines are the movements: spread them evenly.
        const int count = int(qint64(b + 1) * lines / bills - qint64(b) * lines / bills);
        Money total;
        for (int i = 0; i < count; ++i) {
            const int product = 1 + int(rng.bounded(products));
            const Money qty(1 + int(rng.bounded(5)));
            // Between 1.00 and 500.99, drawn for the line and unrelated to the product's own
            // price.
            const Money price = Money::fromRaw(qint64(100 + rng.bounded(50000)) * 100);
            total += qty * price;
            // The cost is put at four fifths of the price, so every line earns a margin.
            lineRows.append({no, product, 0, qty.toVariant(), price.toVariant(), (price * Money::fromString(QStringLiteral("0.8"))).toVariant(),
                             QStringLiteral("-")});
            moves.append({no, product, date, 1, Money().toVariant(), qty.toVariant(), movement::salesOut(), price.toVariant()});
        }
        headers.append({no, date, date, customer, 1, 1, QStringLiteral("测试"), total.toVariant(), total.toVariant()});
        // Lines are what is counted, as they outnumber the headers in a usual load; a bill can
        // carry the batch a little past 4096.
        if (lineRows.size() >= 4096)
            flush();
    }
    flush();
    tx.commit();
}

// Call it after the load has committed: VACUUM cannot run inside a transaction, and the checkpoint
// needs the writes finished.
void settleAfterLoad(Db &db)
{
    if (db.isSqlite()) {
        db.execScript(QStringLiteral("ANALYZE;"));
        // Copies the write-ahead log into the database file and cuts it to nothing, so the timed
        // reads do not have to go through a log as large as the load.
        db.execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        // A kept reader plans with the statistics it read when it opened:
        // those of the tables before this load, by which a select over
        // the rows just loaded can take ten times as long.
        closeIdleReaders();
    } else {
        // Refreshes the planner's statistics and marks pages as visible to all, which index-only
        // scans rely on, so the first timed queries do not depend on when autovacuum gets to the
        // tables.
        db.execScript(QStringLiteral("VACUUM ANALYZE;"));
    }
}

}  // namespace tavk::bench
