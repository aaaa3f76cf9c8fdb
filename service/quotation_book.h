// Quotations without widgets: the business quotation (Quenda_业务报价主表
// with its lines in Quenda_业务报价明细) and the PC configuration
// (Quenda_配置, nineteen component rows in one record).
//
// Each save and delete is ONE transaction (joining the caller's). A new
// quotation's number is drawn inside it; a change or delete locks the row
// first and is refused when another workstation deleted it meanwhile. A
// refusal is thrown as QuotationRefused (the operator's text) and nothing
// stays written.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

namespace tavk {

class QuotationRefused : public DbError {
public:
    explicit QuotationRefused(const QString &message) : DbError(message) {}
};

// A refusal and the object name of the box it concerns.
struct QuotationProblem {
    QString message;
    QString box;
};

// ---- business quotations

struct QuotationLine {
    int product = 0;  // 商品编号; 0 for a free-text item
    QString name;     // 商品名称
    Money quantity;   // 数量
    QString unit;     // 单位
    Money price;      // 价格
    QString remark;   // 备注

    Money subtotal() const { return quantity * price; }
};

struct Quotation {
    QString no;            // 单号; the proposed one while adding (the stored one is written back)
    QString status;        // 状态
    QString project;       // 项目
    QDate date;            // 报价日期
    QDate entered;         // 输入日期
    int employee = 0;      // 报价人员
    QString remark;        // 备注
    QString address;       // 联系
    QString phone;         // 电话
    int customer = 0;      // 单位编号, 0: none chosen
    QString contact;       // 联系人
    Money charge;          // 工程费 (其它收费)
    QString chargeRemark;  // 收费备注
    int shopId = 1;
    QVector<QuotationLine> lines;
};

// 用料金额: the sum of the lines' 小计.
Money quotationMaterials(const QVector<QuotationLine> &lines);
// 报价总额: materials + 其它收费.
Money quotationTotal(const Quotation &q);

// The entry panel's line, read from its boxes: the checks in the screen's
// order (product box, name, quantity, unit) plus a quantity or price that
// is not a number. The line, when it passes, goes to *line.
std::optional<QuotationProblem> checkQuotationLine(const QString &productText, const QString &name,
                                                   const QString &quantityText, const QString &unit,
                                                   const QString &priceText, const QString &remark,
                                                   QuotationLine *line);

// The save's checks in order (date, project, customer, contact, total,
// lines).
std::optional<QuotationProblem> checkQuotation(const Quotation &q);

class QuotationBook {
public:
    explicit QuotationBook(Db &db) : m_db(db) {}

    // Adds (q.no proposed; the number stored is written back) or changes
    // the quotation: header, lines replaced, log line.
    void save(Quotation &q, bool adding, const QDate &day, int machineNo);
    // Lines, header and log line.
    void remove(const QString &no);

    static QString goneText();

private:
    Db &m_db;
};

// ---- PC configurations

constexpr int kPcComponentCount = 19;

// One component row of the configuration screen, in screen order.
struct PcComponent {
    const char *caption;     // what the screen shows
    const char *category;    // searched in 商品资料.类别; "" = every category
    const char *textColumn;  // where the part's name is stored
    int column;              // n of 价格n / 进价n
    bool rightColumn;        // the screen's right column
};
const std::array<PcComponent, kPcComponentCount> &pcComponents();

struct PcConfiguration {
    qint64 id = 0;     // 自动编号; 0 for a new one (the key stored is written back)
    QString model;     // 型号: the customer, or a template's model name
    QString contact;   // 联系电话
    QDate date;        // 日期
    QString status = QStringLiteral("报价");
    int quantity = 1;  // 数量
    Money price;       // 价格: one machine
    int quoter = 0;    // 报价员工
    int assembler = 0; // 装机员工
    QString feature;   // 特点
    // By the n of 价格n (index n-1), not by screen order.
    std::array<QString, kPcComponentCount> parts;
    std::array<Money, kPcComponentCount> prices;
    std::array<Money, kPcComponentCount> costs;
    int shopId = 1;
};

// 价格: the sum of the nineteen component prices.
Money configurationPrice(const PcConfiguration &c);
// 装机成本: the sum of the costs.
Money configurationCost(const PcConfiguration &c);
// 装机利润 = 价格 − 成本; 总计金额 = 价格 × 数量.
Money configurationProfit(const PcConfiguration &c);
Money configurationTotal(const PcConfiguration &c);

// An amount box of the configuration ("" is 0); a text that is no number
// gives the message naming the box's caption.
std::optional<Money> configurationAmount(const QString &text, const QString &caption, QString *message);

// The save's checks in order (model, quoter, status, assembler for 已装,
// quantity, price).
std::optional<QuotationProblem> checkConfiguration(const PcConfiguration &c, bool priceEmpty);

class ConfigurationBook {
public:
    explicit ConfigurationBook(Db &db) : m_db(db) {}
    std::optional<PcConfiguration> find(qint64 id);
    // Adds or changes the configuration (类别 1), with its log line.
    void save(PcConfiguration &c);
    void remove(qint64 id);

private:
    Db &m_db;
};

}  // namespace tavk
