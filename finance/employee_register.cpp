/*
 * Checks an employee typed as text, then saves, looks up or deletes it in 雇员资料 through the Db
 * given to the constructor. save runs check before it opens its transaction, so its conversions
 * meet text that has already passed. A refusal from check comes back as a message with a column
 * name, which lets a caller find the box at fault, while trouble in the database comes out as
 * DbError. save and remove write their log line within the transaction and commit at the end, so
 * leaving earlier, by return or by exception, means no commit.
 */
#include "finance/employee_register.h"

#include "core/shell/main_window.h"
#include "core/services/numbering.h"
#include "platform/db.h"
#include "core/screens/master_record_screen.h"
#include "core/screens/record_usage.h"

namespace tavk {

namespace {

// Besides naming the table in messages to the helpers for column limits and new numbers, it is the
// key under which usedBy finds the columns to search.
const QString kTable = QStringLiteral("雇员资料");

// decimal(10,4) holds at most 999999.9999.
constexpr Money kMaxWage = Money::fromRaw(9999999999LL);

// An invalid QDate becomes a null QVariant, so a date left empty reaches the column as NULL.
QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); }

}  // namespace

// The number is read, not reserved: two workstations can be offered the same one, which is why
// save tests it again.
int EmployeeRegister::proposedNumber()
{
    // max() over an empty table still yields one row, holding NULL, hence the null test. With 57
    // as the highest number the next is 58.
    const QVariant top = m_db.scalar(QStringLiteral("select max(编号) as ss from 雇员资料"));
    return top.isNull() ? 1 : top.toInt() + 1;
}

// Stops at the first failure. The column it reports must be one the screen can map to a box, so a
// new check here needs its column there too.
std::optional<EmployeeRefusal> EmployeeRegister::check(const EmployeeInput &in)
{
    auto refuse = [](const QString &message, const char *column) {
        return std::optional<EmployeeRefusal>(EmployeeRefusal{message, QString::fromUtf8(column)});
    };
    // Trimming makes a text of blanks count as empty, here and in the required boxes below.
    if (in.sex.trimmed().isEmpty())
        return refuse(QStringLiteral("性别不能为空,请重新输入!"), "性别");
    if (in.name.trimmed().isEmpty())
        return refuse(QStringLiteral("雇员名字不能为空,请重新输入!"), "名字");
    if (in.marriage.trimmed().isEmpty())
        return refuse(QStringLiteral("婚否不能为空,请重新输入!"), "婚姻状况");
    // Of the four dates this one is required; the others may be invalid and are then stored as
    // NULL.
    if (!in.entryDate.isValid())
        return refuse(QStringLiteral("入职日期不能为空,请重新输入!"), "入职时间");
    // A name typed into the box that names no department is as good as none.
    if (in.departmentName.trimmed().isEmpty() || in.departmentId <= 0)
        return refuse(QStringLiteral("所属部门不能为空,请重新输入!"), "部门代码");
    // As with the department, both the text and the id are needed: the text alone may match no
    // position, and an id of 0 means none was chosen.
    if (in.positionName.trimmed().isEmpty() || in.positionId <= 0)
        return refuse(QStringLiteral("所属职位不能为空,请重新输入!"), "岗位代码");
    if (in.birthplace.trimmed().isEmpty())
        return refuse(QStringLiteral("登记户籍不能为空,请重新输入!"), "籍贯");
    if (in.idCard.trimmed().isEmpty())
        return refuse(QStringLiteral("身份证号不能为空,请重新输入!"), "身份证号");

    // What the column can't hold would be cut or refused by the database.
    const QHash<QString, int> limits = textColumnLimits(m_db, kTable);
    // The rows hold references to the strings of in, so the table must not outlive this call.
    const struct {
        const char *column;
        const char *caption;
        const QString &text;
    } texts[] = {
        {"名字", "雇员名字", in.name},         {"性别", "性别", in.sex},
        {"婚姻状况", "婚姻状况", in.marriage}, {"学历", "学历", in.education},
        {"籍贯", "户籍所在", in.birthplace},   {"身份证号", "身份证号", in.idCard},
        {"联系电话", "联系电话", in.phone},    {"家庭地址", "家庭地址", in.address},
        {"银行账户", "银行账户", in.bankAccount}, {"开户人", "开户人", in.accountHolder},
        {"离开原因", "离开原因", in.leaveReason},
    };
    for (const auto &t : texts) {
        // The limits are looked up by lower-case column name. A column without a known limit
        // yields 0 and is not checked.
        const int limit = limits.value(QString::fromUtf8(t.column).toLower(), 0);
        // size() counts UTF-16 units, not bytes: a name of three common Chinese characters
        // measures 3, although it takes 9 bytes in UTF-8.
        if (limit > 0 && t.text.size() > limit)
            return refuse(QString::fromUtf8(t.caption) + QStringLiteral("太长,最多") + QString::number(limit) +
                              QStringLiteral("个字,请重新输入!"),
                          t.column);
    }

    const struct {
        const char *column;
        const char *caption;
        const QString &text;
    } amounts[] = {
        {"基本工资", "基本工资", in.basicWage},        {"特岗补贴", "特岗补贴", in.postAllowance},
        {"养老补贴", "养老补贴", in.pensionAllowance}, {"交通补贴", "交通补贴", in.transportAllowance},
        {"医疗补贴", "医疗补贴", in.medicalAllowance}, {"其它补贴", "其它补贴", in.otherAllowance},
        {"日薪", "日工资", in.dayWage},                {"时薪", "时工资", in.hourWage},
        {"加班费", "加班费", in.overtimeWage},
    };
    for (const auto &a : amounts) {
        const QString t = a.text.trimmed();
        if (t.isEmpty())
            continue;
        // parse can report that a text is no number, so the refusal happens here, before save
        // converts the same text.
        const std::optional<Money> v = Money::parse(t);
        const QString caption = QString::fromUtf8(a.caption);
        if (!v)
            return refuse(caption + QStringLiteral("必须是数字,请重新输入!"), a.column);
        if (v->isNegative())
            return refuse(caption + QStringLiteral("不能为负数,请重新输入!"), a.column);
        // The limit itself still fits: 999999.9999 passes and 1000000 is refused.
        if (*v > kMaxWage)
            return refuse(caption + QStringLiteral("太大,最多999999.9999,请重新输入!"), a.column);
    }

    const struct {
        const char *column;
        const char *caption;
        const QString &text;
    } counts[] = {{"休息天数", "休息天数", in.restDays}, {"工时", "工时", in.workHours}};
    for (const auto &c : counts) {
        const QString t = c.text.trimmed();
        if (t.isEmpty())
            continue;
        bool ok = false;
        // toInt clears ok for a fraction such as "1.5" and for a number too big for int, so both
        // end in the refusal below.
        const int v = t.toInt(&ok);
        if (!ok || v < 0 || v > 32767)
            return refuse(QString::fromUtf8(c.caption) + QStringLiteral("必须是不小于0的整数,请重新输入!"), c.column);
    }
    return std::nullopt;
}

// A refusal by check is the one way to get nullopt; later failures throw. refusal may be null when
// the caller needs no reason.
std::optional<int> EmployeeRegister::save(const EmployeeInput &in, bool adding, EmployeeRefusal *refusal)
{
    if (const auto r = check(in)) {
        if (refusal)
            *refusal = *r;
        return std::nullopt;
    }
    auto money = [](const QString &t) { return QVariant::fromValue(Money::fromString(t.trimmed())); };
    // No ok flag is needed: check has already refused what toInt cannot read, and an empty box
    // means 0.
    auto count = [](const QString &t) { return t.trimmed().isEmpty() ? 0 : t.trimmed().toInt(); };

    // Opened after the check, so a refused input starts no transaction. The number test, the row
    // and the log line share it.
    Transaction tr(m_db);
    int no = in.no;
    // An existing employee keeps its number, since that is the key of the update.
    if (adding) {
        // Another workstation may have saved an employee under the proposed
        // number since it was shown.
        const QVariant taken =
            m_db.scalar(QStringLiteral("select 1 from 雇员资料 where 编号=:a limit 1"), {{QStringLiteral("a"), no}});
        // Finding no row may show as an invalid or as a null value, so both mean that the number
        // is free. If 58 was offered and is now taken, NextId supplies another.
        if (no <= 0 || (taken.isValid() && !taken.isNull()))
            no = NextId(m_db, kTable, QStringLiteral("编号"));
    }
    // One list serves both statements: :no is the new row's number in the insert and the search
    // key in the update. A field added here must go into both texts.
    const DbParamList values = {
        {QStringLiteral("no"), no},
        {QStringLiteral("c1"), in.name.trimmed()},
        {QStringLiteral("c2"), in.sex.trimmed()},
        {QStringLiteral("c3"), in.marriage.trimmed()},
        {QStringLiteral("c4"), in.education.trimmed()},
        {QStringLiteral("c5"), dateOrNull(in.birthDate)},
        {QStringLiteral("c6"), dateOrNull(in.workStart)},
        {QStringLiteral("c7"), dateOrNull(in.entryDate)},
        // A leaving date and reason mean something only for one who left.
        {QStringLiteral("c8"), in.left ? dateOrNull(in.leaveDate) : QVariant()},
        {QStringLiteral("c9"), in.left ? in.leaveReason.trimmed() : QString()},
        {QStringLiteral("c10"), in.idCard.trimmed()},
        {QStringLiteral("c11"), in.birthplace.trimmed()},
        {QStringLiteral("c12"), in.phone.trimmed()},
        {QStringLiteral("c13"), in.address.trimmed()},
        {QStringLiteral("c14"), in.bankAccount.trimmed()},
        {QStringLiteral("c15"), in.accountHolder.trimmed()},
        {QStringLiteral("c16"), in.departmentId},
        {QStringLiteral("c17"), in.positionId},
        {QStringLiteral("c18"), in.left ? 1 : 0},
        {QStringLiteral("c19"), in.listed ? 1 : 0},
        {QStringLiteral("c20"), in.migrant ? 1 : 0},
        {QStringLiteral("c21"), money(in.basicWage)},
        {QStringLiteral("c22"), money(in.postAllowance)},
        {QStringLiteral("c23"), money(in.pensionAllowance)},
        {QStringLiteral("c24"), money(in.transportAllowance)},
        {QStringLiteral("c25"), money(in.medicalAllowance)},
        {QStringLiteral("c26"), money(in.otherAllowance)},
        {QStringLiteral("c27"), money(in.dayWage)},
        {QStringLiteral("c28"), money(in.hourWage)},
        {QStringLiteral("c29"), money(in.overtimeWage)},
        {QStringLiteral("c30"), count(in.restDays)},
        {QStringLiteral("c31"), count(in.workHours)},
        {QStringLiteral("c32"), in.shopId},
    };
    if (adding) {
        m_db.exec(QStringLiteral(
                      "insert into 雇员资料 (编号,名字,性别,婚姻状况,学历,出生日期,工作时间,入职时间,离开时间,离开原因,"
                      "身份证号,籍贯,联系电话,家庭地址,银行账户,开户人,部门代码,岗位代码,离职,标志,外来,基本工资,特岗补贴,"
                      "养老补贴,交通补贴,医疗补贴,其它补贴,日薪,时薪,加班费,休息天数,工时,shopid) values (:no,:c1,:c2,:c3,"
                      ":c4,:c5,:c6,:c7,:c8,:c9,:c10,:c11,:c12,:c13,:c14,:c15,:c16,:c17,:c18,:c19,:c20,:c21,:c22,:c23,:c24,"
                      ":c25,:c26,:c27,:c28,:c29,:c30,:c31,:c32)"),
                  values);
    } else {
        // 工种代码 and 工作密码 belong to no box of the screen: left as they are.
        const int changed = m_db.exec(
            QStringLiteral("update 雇员资料 set 名字=:c1,性别=:c2,婚姻状况=:c3,学历=:c4,出生日期=:c5,工作时间=:c6,"
                           "入职时间=:c7,离开时间=:c8,离开原因=:c9,身份证号=:c10,籍贯=:c11,联系电话=:c12,家庭地址=:c13,"
                           "银行账户=:c14,开户人=:c15,部门代码=:c16,岗位代码=:c17,离职=:c18,标志=:c19,外来=:c20,"
                           "基本工资=:c21,特岗补贴=:c22,养老补贴=:c23,交通补贴=:c24,医疗补贴=:c25,其它补贴=:c26,"
                           "日薪=:c27,时薪=:c28,加班费=:c29,休息天数=:c30,工时=:c31,shopid=:c32 where 编号=:no"),
            values);
        // A count of 0 is taken to mean that the employee is gone. The throw skips the log line
        // and the commit, and the caller gets the message.
        if (changed == 0)
            throw DbError(QStringLiteral("该雇员已被删除"));
    }
    MainWindow::LogOperation(adding ? QStringLiteral("新增员工资料") : QStringLiteral("修改员工资料"));
    tr.commit();
    // May differ from in.no after an insert, so callers should go on with this number.
    return no;
}

// Asked twice in a delete: by the screen before it puts its question, and by remove within the
// transaction.
const UsageColumn *EmployeeRegister::usedBy(int no)
{
    return findUsage(m_db, usageOf(kTable), no);
}

bool EmployeeRegister::remove(int no)
{
    // Opened before the search, so that the search and both deletes belong to one transaction.
    Transaction tr(m_db);
    // A document saved since the question was asked still stops it.
    if (usedBy(no))
        return false;
    // Reached after the usage test, so a refused delete leaves no log line.
    MainWindow::LogOperation(QStringLiteral("删除员工资料"));
    // The number of deleted rows is not looked at: an employee already gone still ends in true.
    m_db.exec(QStringLiteral("delete from 雇员资料 where 编号=:a"), {{QStringLiteral("a"), no}});
    // Numbers are max+1, so a later employee may get this number again: the
    // picture must not pass to it.
    m_db.exec(QStringLiteral("delete from 图片库 where 类别=:a and 图片编号=:b"),
              {{QStringLiteral("a"), QStringLiteral("雇员")}, {QStringLiteral("b"), no}});
    tr.commit();
    return true;
}

}  // namespace tavk
