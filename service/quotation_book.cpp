/*
 * Checks, prices and stores two kinds of document: business quotations, kept as a header row plus
 * line rows, and PC configurations, kept as one wide row. The free functions work on plain structs
 * or box texts and report the first problem they meet together with the box it concerns. The two
 * save methods run those checks again before opening a transaction and turn a problem into a
 * thrown refusal, so a caller that skipped the checks is still stopped. The component table ties
 * screen order to column numbers, and both loading and saving of configurations go through it.
 */
#include "service/quotation_book.h"

#include "core/services/document_guards.h"
#include "core/services/document_posting.h"
#include "core/services/numbering.h"
#include "core/services/operation_log.h"
#include "platform/number_format.h"

namespace tavk {

namespace {

// The proposed number while it is free, else (or without one) the next.
QString quotationNumber(Db &db, const QString &prefix, const QString &table, const QString &column, const QString &proposed,
           const QDate &day, int machineNo)
{
    // A proposal and a freshly drawn number both pass through freeDocumentNo, so the result can
    // differ from what the operator saw. save calls this inside its transaction and must use the
    // returned value.
    return freeDocumentNo(db, prefix, table, column,
                          proposed.isEmpty() ? nextDocumentNo(db, prefix, table, column, day, machineNo) : proposed, day,
                          machineNo);
}

// A valid day is stored as midnight of that day. An invalid date gives an empty QVariant, so no
// made-up day reaches the database.
QVariant quotationDateTime(const QDate &d)
{
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

QVariant quotationMoney(Money m)
{
    return QVariant::fromValue(m);
}

}  // namespace

// ---- business quotations

Money quotationMaterials(const QVector<QuotationLine> &lines)
{
    // Starts from a default Money, which is zero, so an empty list gives zero.
    Money sum;
    for (const QuotationLine &l : lines)
        sum += l.subtotal();
    return sum;
}

Money quotationTotal(const Quotation &q)
{
    // The charge is added once, not per line: two lines of 500 and 700 with a charge of 300 give
    // 1500.
    return quotationMaterials(q.lines) + q.charge;
}

std::optional<QuotationProblem> checkQuotationLine(const QString &productText, const QString &name,
                                                   const QString &quantityText, const QString &unit,
                                                   const QString &priceText, const QString &remark,
                                                   QuotationLine *line)
{
    const QString product = productText.trimmed();
    if (product.isEmpty())
        return QuotationProblem{QStringLiteral("商品编号不能为空!"), QStringLiteral("E_tm")};
    // The flag is needed because toInt returns 0 on failure, and 0 is itself accepted as the
    // number of a free-text item. "12a" fails here, while "0" passes.
    bool productIsNumber = false;
    const int productId = product.toInt(&productIsNumber);
    if (!productIsNumber || productId < 0)
        return QuotationProblem{QStringLiteral("商品编号必须是数字,请重新选择商品!"), QStringLiteral("E_tm")};
    if (name.trimmed().isEmpty())
        return QuotationProblem{QStringLiteral("商品名字不能为空!"), QStringLiteral("e_name")};
    // raw() holds the amount multiplied by Money::Scale, so a whole quantity leaves no remainder
    // in the check below. An input of 2.5 leaves half of Scale and is refused rather than rounded.
    const std::optional<Money> quantity = parseAmount(quantityText);
    if (!quantity)
        return QuotationProblem{QStringLiteral("报价数量不是有效的数字,请重新输入!"), QStringLiteral("e_quantity")};
    // The column keeps whole numbers only.
    if (quantity->raw() % Money::Scale != 0)
        return QuotationProblem{QStringLiteral("报价数量只能是整数,请重新输入!"), QStringLiteral("e_quantity")};
    if (*quantity == Money())
        return QuotationProblem{QStringLiteral("报价数量不能为零!"), QStringLiteral("e_quantity")};
    if (unit.trimmed().isEmpty())
        return QuotationProblem{QStringLiteral("报价单位不能为空!"), QStringLiteral("e_unit")};
    // An empty price box counts as a price of zero and passes; text that does not parse is
    // refused. The two cases have to be told apart before parseAmount is called.
    const std::optional<Money> price =
        priceText.trimmed().isEmpty() ? std::optional<Money>(Money()) : parseAmount(priceText);
    if (!price)
        return QuotationProblem{QStringLiteral("报价价格不是有效的数字,请重新输入!"), QStringLiteral("e_price")};
    // Reached after the last check, so a refused entry leaves *line as it was. A null line makes
    // this a check without a result. The remark is kept as typed, while name and unit are trimmed.
    if (line) {
        line->product = productId;
        line->name = name.trimmed();
        line->quantity = *quantity;
        line->unit = unit.trimmed();
        line->price = *price;
        line->remark = remark;
    }
    return std::nullopt;
}

std::optional<QuotationProblem> checkQuotation(const Quotation &q)
{
    if (!q.date.isValid())
        return QuotationProblem{QStringLiteral("报价日期不能为空,请重新输入!"), QStringLiteral("e_date")};
    if (q.project.trimmed().isEmpty())
        return QuotationProblem{QStringLiteral("报价项目不能为空,请重新输入!"), QStringLiteral("e_project")};
    if (q.customer <= 0)
        return QuotationProblem{QStringLiteral("报价客户不能为空,请重新输入!"), QStringLiteral("e_customer")};
    if (q.contact.trimmed().isEmpty())
        return QuotationProblem{QStringLiteral("联系人不能为空,请重新输入!"), QStringLiteral("e_contact")};
    // The total is tested before the lines. With no lines and no charge the operator is told about
    // the amount; with no lines and a charge of 50 the total passes and the next check asks for
    // lines.
    if (quotationTotal(q) == Money())
        return QuotationProblem{QStringLiteral("报价金额不能为零,请重新输入!"), QStringLiteral("e_charge")};
    if (q.lines.isEmpty())
        return QuotationProblem{QStringLiteral("请输入报价明细数据!"), QStringLiteral("lineGrid")};
    return std::nullopt;
}

QString QuotationBook::goneText()
{
    return QStringLiteral("此报价单已被删除,不能修改!");
}

// The checks come first, so a refusal there touches neither the number sequence nor the database.
// Later exceptions leave before t.commit(). When adding, q.no is replaced by the number finally
// chosen, and the header, lines and log entry below all use that one.
void QuotationBook::save(Quotation &q, bool adding, const QDate &day, int machineNo)
{
    if (const auto p = checkQuotation(q))
        throw QuotationRefused(p->message);
    Transaction t(m_db);
    const QString table = QStringLiteral("Quenda_业务报价主表");
    if (adding) {
        q.no = quotationNumber(m_db, QStringLiteral("3"), table, QStringLiteral("单号"), q.no, day, machineNo);
    } else if (selectForUpdate(m_db, QStringLiteral("select 单号 from Quenda_业务报价主表 where 单号=:a"),
                               {{QStringLiteral("a"), q.no}})
                   .isEmpty()) {
        throw QuotationRefused(goneText());
    }
    // Shared by the insert and the update. The keys must match the :names in both statements, and
    // anything that only the insert may write is added separately below.
    const DbParamList values = {
        {QStringLiteral("dh"), q.no},
        {QStringLiteral("zt"), q.status},
        {QStringLiteral("xm"), q.project},
        {QStringLiteral("dw"), q.customer},
        {QStringLiteral("lx"), q.address},
        {QStringLiteral("lxr"), q.contact},
        {QStringLiteral("dhh"), q.phone},
        {QStringLiteral("bj"), quotationDateTime(q.date)},
        {QStringLiteral("ry"), q.employee},
        {QStringLiteral("gc"), quotationMoney(q.charge)},
        {QStringLiteral("sb"), q.chargeRemark},
        {QStringLiteral("bz"), q.remark},
    };
    if (adding) {
        // Works on a copy because the update must not receive the entry date or the shop. When
        // q.entered is not valid, day becomes the entry date.
        DbParamList v = values;
        v.append({QStringLiteral("sr"), quotationDateTime(q.entered.isValid() ? q.entered : day)});
        v.append({QStringLiteral("sh"), q.shopId});
        m_db.exec(QStringLiteral("insert into Quenda_业务报价主表(单号,状态,项目,单位编号,联系,联系人,电话,报价日期,"
                                 "输入日期,报价人员,工程费,收费备注,备注,shopid) values "
                                 "(:dh,:zt,:xm,:dw,:lx,:lxr,:dhh,:bj,:sr,:ry,:gc,:sb,:bz,:sh)"),
                  v);
    } else {
        // The branch and the entry date stay those of the first save.
        m_db.exec(QStringLiteral("update Quenda_业务报价主表 set 状态=:zt,项目=:xm,单位编号=:dw,联系=:lx,联系人=:lxr,"
                                 "电话=:dhh,报价日期=:bj,报价人员=:ry,工程费=:gc,收费备注=:sb,备注=:bz where 单号=:dh"),
                  values);
        // The old lines are removed and the current ones written anew, so nothing has to work out
        // which were added, changed or dropped. This relies on both steps sharing the transaction;
        // otherwise a failed insert would leave a header without lines.
        m_db.exec(QStringLiteral("delete from Quenda_业务报价明细 where 单号=:a"), {{QStringLiteral("a"), q.no}});
    }
    // Each row lists its values in the order of the column names passed below; a change to one
    // list needs the same change in the other. There is at least one row, since checkQuotation
    // refuses an empty list.
    QVector<QVariantList> rows;
    for (const QuotationLine &l : q.lines)
        rows.append({q.no, l.product, l.name, quotationMoney(l.quantity), l.unit, quotationMoney(l.price), l.remark});
    insertRowsLeavingNulls(m_db, QStringLiteral("Quenda_业务报价明细"),
                           {QStringLiteral("单号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                            QStringLiteral("数量"), QStringLiteral("单位"), QStringLiteral("价格"),
                            QStringLiteral("备注")},
                           rows);
    writeOperationLog(m_db, (adding ? QStringLiteral("新增报价单-") : QStringLiteral("修改报价资料-")) + q.no);
    t.commit();
}

// A quotation that no longer exists is not an error here, unlike in save: the method returns
// without a log entry. Otherwise the lines go before their header, and the log entry is committed
// with both deletes.
void QuotationBook::remove(const QString &no)
{
    Transaction t(m_db);
    if (selectForUpdate(m_db, QStringLiteral("select 单号 from Quenda_业务报价主表 where 单号=:a"),
                        {{QStringLiteral("a"), no}})
            .isEmpty())
        return;
    writeOperationLog(m_db, QStringLiteral("删除报价资料-") + no);
    m_db.exec(QStringLiteral("delete from Quenda_业务报价明细 where 单号=:a"), {{QStringLiteral("a"), no}});
    m_db.exec(QStringLiteral("delete from Quenda_业务报价主表 where 单号=:a"), {{QStringLiteral("a"), no}});
    t.commit();
}

// ---- PC configurations

const std::array<PcComponent, kPcComponentCount> &pcComponents()
{
    // Rows stand in screen order, and column gives the storage number, which differs. 硬盘 is at
    // index 4 but has column 6, so its figures live in 价格6 and 进价6 and in slot 5 of the arrays.
    // The numbers 1 to 19 each occur once; a duplicate would make two rows share a slot. The
    // caption may differ from textColumn, as with 耳机, stored under 声卡.
    static const std::array<PcComponent, kPcComponentCount> rows = {{
        {"CPU", "cpu", "CPU", 1, false},
        {"主板", "主板", "主板", 2, false},
        {"内存", "内存", "内存", 3, false},
        {"显卡", "显卡", "显卡", 4, false},
        {"硬盘", "硬盘", "硬盘", 6, false},
        {"显示", "显示器", "显示器", 9, false},
        {"耳机", "耳机", "声卡", 5, false},
        {"摄像头", "摄像头", "MODEM", 8, false},
        {"其它-1", "", "网卡", 7, false},
        {"办公设备", "办公设备", "办公设备", 18, false},
        {"散热", "散热", "软驱", 10, true},
        {"光驱", "光驱", "光驱", 11, true},
        {"机箱", "机箱", "机箱", 12, true},
        {"电源", "电源", "电源", 13, true},
        {"键盘", "键盘", "键盘", 14, true},
        {"鼠标", "鼠标", "鼠标", 15, true},
        {"音箱", "音箱", "音箱", 16, true},
        {"打印机", "打印机", "打印机", 17, true},
        {"其它-2", "", "其它", 19, true},
    }};
    return rows;
}

Money configurationPrice(const PcConfiguration &c)
{
    // Adds up the component prices and leaves c.price alone. That field is stored on its own, and
    // save does not recompute it from this sum.
    Money sum;
    for (Money m : c.prices)
        sum += m;
    return sum;
}

Money configurationCost(const PcConfiguration &c)
{
    Money sum;
    for (Money m : c.costs)
        sum += m;
    return sum;
}

Money configurationProfit(const PcConfiguration &c)
{
    // Uses the stored price of one machine, not the sum of the component prices. A price of 5000
    // with costs of 4200 gives 800, whatever the quantity.
    return c.price - configurationCost(c);
}

Money configurationTotal(const PcConfiguration &c)
{
    return c.price * c.quantity;
}

std::optional<Money> configurationAmount(const QString &text, const QString &caption, QString *message)
{
    // Empty text yields zero, while nullopt is kept for text that cannot be read, so callers must
    // test the optional and not the amount.
    if (text.trimmed().isEmpty())
        return Money();
    if (const std::optional<Money> m = parseAmount(text))
        return m;
    if (message)
        *message = caption + QStringLiteral("的金额不是有效的数字,请重新输入");
    return std::nullopt;
}

// priceEmpty comes from the caller because a Money cannot tell an empty box from a typed 0. save
// passes false, so a price of zero is not refused there.
std::optional<QuotationProblem> checkConfiguration(const PcConfiguration &c, bool priceEmpty)
{
    if (c.model.trimmed().isEmpty())
        return QuotationProblem{QStringLiteral("客户名称不能为空,请重新输入"), QStringLiteral("e_model")};
    if (c.quoter <= 0)
        return QuotationProblem{QStringLiteral("请选择报价员工"), QStringLiteral("e_quoter")};
    if (c.status.trimmed().isEmpty())
        return QuotationProblem{QStringLiteral("请选择单据状态,请重新输入"), QStringLiteral("e_status")};
    if (c.status == QStringLiteral("已装") && c.assembler <= 0)
        return QuotationProblem{QStringLiteral("已装状态请选择装机员工,请重新输入"), QStringLiteral("e_assembler")};
    if (c.quantity <= 0)
        return QuotationProblem{QStringLiteral("装配数量不能为零,请重新输入"), QStringLiteral("e_quantity")};
    if (priceEmpty)
        return QuotationProblem{QStringLiteral("报价金额不能为空,请重新输入"), QStringLiteral("part_CPU")};
    return std::nullopt;
}

std::optional<PcConfiguration> ConfigurationBook::find(qint64 id)
{
    const DbRows r = m_db.select(QStringLiteral("select * from Quenda_配置 where 自动编号=:a"), {{QStringLiteral("a"), id}});
    if (r.isEmpty())
        return std::nullopt;
    auto v = [&r](const QString &col) { return r.value(0, col); };
    PcConfiguration c;
    c.id = id;
    c.model = v(QStringLiteral("型号")).toString();
    c.contact = v(QStringLiteral("联系电话")).toString();
    c.date = v(QStringLiteral("日期")).toDate();
    c.status = v(QStringLiteral("状态")).toString();
    c.quantity = v(QStringLiteral("数量")).toInt();
    c.price = Money::fromVariant(v(QStringLiteral("价格")));
    c.quoter = v(QStringLiteral("报价员工")).toInt();
    c.assembler = v(QStringLiteral("装机员工")).toInt();
    c.feature = v(QStringLiteral("特点")).toString();
    c.shopId = v(QStringLiteral("shopid")).toInt();
    // The array slot comes from p.column, not from the position in the loop. For 耳机 the name is
    // read from 声卡, the figures from 价格5 and 进价5, and all three land in slot 4.
    for (const PcComponent &p : pcComponents()) {
        const int i = p.column - 1;
        c.parts[i] = v(QString::fromUtf8(p.textColumn)).toString();
        c.prices[i] = Money::fromVariant(v(QStringLiteral("价格%1").arg(p.column)));
        c.costs[i] = Money::fromVariant(v(QStringLiteral("进价%1").arg(p.column)));
    }
    return c;
}

void ConfigurationBook::save(PcConfiguration &c)
{
    if (const auto p = checkConfiguration(c, false))
        throw QuotationRefused(p->message);
    // names and values are parallel lists: entry i of one belongs to entry i of the other. Nine
    // fixed columns come first, then three for each component, 66 in all. 硬盘, at index 4,
    // therefore takes places 21 to 23.
    QStringList names = {QStringLiteral("型号"),     QStringLiteral("联系电话"), QStringLiteral("日期"),
                         QStringLiteral("状态"),     QStringLiteral("数量"),     QStringLiteral("价格"),
                         QStringLiteral("报价员工"), QStringLiteral("装机员工"), QStringLiteral("特点")};
    QVariantList values = {c.model,   c.contact,   quotationDateTime(c.date), c.status,
                           c.quantity, quotationMoney(c.price), c.quoter, c.assembler, c.feature};
    for (const PcComponent &p : pcComponents()) {
        const int i = p.column - 1;
        names << QString::fromUtf8(p.textColumn) << QStringLiteral("价格%1").arg(p.column)
              << QStringLiteral("进价%1").arg(p.column);
        values << c.parts[i] << quotationMoney(c.prices[i]) << quotationMoney(c.costs[i]);
    }
    // Parameters are named by position, p0 to p65, so both statements below can be built from the
    // same lists.
    DbParamList params;
    for (int i = 0; i < names.size(); ++i)
        params.append({QStringLiteral("p%1").arg(i), values[i]});

    Transaction t(m_db);
    if (c.id == 0) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral(":p%1").arg(i);
        // The shop and 类别 are written by the insert alone; a later change leaves them as they are.
        params.append({QStringLiteral("sh"), c.shopId});
        m_db.exec(QStringLiteral("insert into Quenda_配置(") + names.join(QLatin1Char(',')) +
                      QStringLiteral(",类别,shopid) values (") + marks.join(QLatin1Char(',')) + QStringLiteral(",1,:sh)"),
                  params);
        // Read directly after the insert, before the log entry is written, because another insert
        // could change the last id. The log text needs this id too.
        c.id = m_db.lastInsertId();
    } else {
        // Locks the row before changing it. Without this test, an update of a deleted
        // configuration would match no row and still look like a success.
        if (selectForUpdate(m_db, QStringLiteral("select 自动编号 from Quenda_配置 where 自动编号=:a"),
                            {{QStringLiteral("a"), c.id}})
                .isEmpty())
            throw QuotationRefused(QStringLiteral("此配置单已被删除,不能修改!"));
        // Builds pairs such as 型号=:p0. The id is a separate parameter, since it belongs to the
        // where clause and not to the changed columns.
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets << names[i] + QStringLiteral("=:p%1").arg(i);
        params.append({QStringLiteral("id"), c.id});
        m_db.exec(QStringLiteral("update Quenda_配置 set ") + sets.join(QLatin1Char(',')) +
                      QStringLiteral(" where 自动编号=:id"),
                  params);
    }
    writeOperationLog(m_db, QStringLiteral("新增或修改配置单-%1").arg(c.id));
    t.commit();
}

void ConfigurationBook::remove(qint64 id)
{
    // One delete is enough because the components are columns of the same row. An id that is not
    // there matches nothing and raises no refusal.
    Transaction t(m_db);
    m_db.exec(QStringLiteral("delete from Quenda_配置 where 自动编号=:a"), {{QStringLiteral("a"), id}});
    t.commit();
}

}  // namespace tavk
