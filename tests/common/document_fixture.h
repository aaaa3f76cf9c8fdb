// The ground of a document screen test: a fresh main database and local
// file behind the data module, and the session of a single-branch shop on
// 2026-12-13 where 张三 (operator 1) works at machine 3. Each test's own
// fixture derives from it, sets what else it needs and inserts its shop data.
#pragma once

#include "core/dm.h"
#include "core/session.h"
#include "platform/db.h"
#include "platform/money.h"
#include "tests/common/testdb.h"

#include <QDate>

namespace tavk::test {

struct DocumentDb {
    DbPtr db = freshMainDb();
    DbPtr local = freshLocalDb();
    TDM dm;

    DocumentDb()
    {
        resetSession();
        Session &s = session();
        s.gOperatorName = "张三";
        s.gOperatorId = 1;
        s.gMachineNo = 3;
        s.setSingleBranch();
        s.gToday = QDate(2026, 12, 13);
        s.gTodayText = "2026-12-13";
        setDM(&dm);
        dm.Connection1 = db;
        dm.Connection2 = local;
    }
    ~DocumentDb() { setDM(nullptr); }
    DocumentDb(const DocumentDb &) = delete;
    DocumentDb &operator=(const DocumentDb &) = delete;

    int count(const QString &sql, const DbParamList &params = {}) { return db->scalar(sql, params).toInt(); }
    Money money(const QString &sql, const DbParamList &params = {}) { return Money::fromVariant(db->scalar(sql, params)); }
};

}  // namespace tavk::test
