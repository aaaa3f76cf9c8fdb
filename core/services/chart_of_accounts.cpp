// The core's business services: everything that reads or writes the shop's
// books without a widget. The session state and the data module with its
// two connections, the shared writers and guards, document numbers, stock
// posting and totals, the movement kinds, the finance ledgers and
// settlements, order progress, the request tables and navigation counters,
// column limits, the lookup kinds, login and operator accounts, the chart of
// accounts, data initialisation and backups. A screen gathers input and calls
// one of these; each write is one transaction that checks again what decides
// it. Files here include only the platform and each other.

#include "core/services/chart_of_accounts.h"

namespace tavk {

qint64 proposeSiblingNumber(Db &main, int parent, int subjectClass)
{
    const QVariant top = main.scalar(QStringLiteral("select max(科目编号) as ss from 财_会计科目 where 所属科目=:a and 对应类别=:b"),
                                     {{QStringLiteral("a"), parent}, {QStringLiteral("b"), subjectClass}});
    if (top.isNull())
        return parent > 0 ? qint64(parent) * 100 + 1 : qint64(subjectClass) * 100 + 1;
    return top.toLongLong() + 1;
}

qint64 proposeChildNumber(Db &main, int parent)
{
    const QVariant top = main.scalar(QStringLiteral("select max(科目编号) as ss from 财_会计科目 where 所属科目=:a and 所属科目<>-1"),
                                     {{QStringLiteral("a"), parent}});
    if (top.isNull())
        return (QString::number(parent) + QStringLiteral("01")).toLongLong();
    return top.toLongLong() + 1;
}

QString subjectDeleteRefusal(Db &main, int number)
{
    const DbParamList p{{QStringLiteral("a"), number}};
    const DbRows r = main.select(QStringLiteral("select 删除 from 财_会计科目 where 科目编号=:a"), p);
    if (r.isEmpty() || r.value(0, QStringLiteral("删除")).toInt() == 0)
        return QStringLiteral("本会计科目是系统数据,不能删除!");
    if (!main.select(QStringLiteral("select 类别编号 from 财_现金流量表 where 类别编号=:a limit 1"), p).isEmpty())
        return QStringLiteral("本会计科目已产生交易数据,不能删除!");
    if (!main.select(QStringLiteral("select 所属科目 from 财_会计科目 where 所属科目=:a limit 1"), p).isEmpty())
        return QStringLiteral("本会计科下还有子目录未删除,不能删除!");
    return {};
}

bool subjectIsWithin(Db &main, int candidate, int subject)
{
    int at = candidate;
    for (int guard = 0; at > 0 && guard < 64; ++guard) {
        if (at == subject)
            return true;
        const QVariant up = main.scalar(QStringLiteral("select 所属科目 from 财_会计科目 where 科目编号=:a"),
                                        {{QStringLiteral("a"), at}});
        if (up.isNull())
            return false;
        at = up.toInt();
    }
    return false;
}

}  // namespace tavk
