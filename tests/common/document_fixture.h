// The ground of a screen or dialog test: a fresh main database and local
// file behind the data module, and the session of a single-branch shop run
// standalone on 2026-12-13 where 张三 (operator 1) works at machine 3. Each
// test's own fixture derives from it, changes what else its case needs (the
// operator, the day) and inserts its shop data (tests/common/seed_rows.h).
#pragma once

#include "core/services/data_module.h"
#include "core/services/session.h"
#include "platform/db.h"
#include "platform/money.h"
#include "tests/common/testdb.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QTest>
#include <memory>

namespace tavk::test {

struct DocumentDb {
    DbPtr db = freshMainDb();
    DbPtr local = freshLocalDb();
    DataModule dm;

    DocumentDb()
    {
        resetSession();
        Session &s = session();
        s.gOperatorName = "张三";
        s.gOperatorId = 1;
        s.gMachineNo = 3;
        s.gRunMode = QStringLiteral("单机");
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
    // The session's day.
    static void setToday(const QDate &day)
    {
        session().gToday = day;
        session().gTodayText = day.toString(QStringLiteral("yyyy-MM-dd"));
    }
    static void setOperator(int id, const QString &name)
    {
        session().gOperatorId = id;
        session().gOperatorName = name;
    }
};

// A dialog made and shown as its opener does, kept for the test.
template <class Dialog>
std::unique_ptr<Dialog> shown()
{
    auto dlg = std::make_unique<Dialog>();
    dlg->show();
    return dlg;
}

// The user picks the row of this key from the drop-down list.
inline void chooseCombo(QComboBox *box, int id)
{
    const int i = box->findData(id);
    QVERIFY2(i >= 0, "no such row in the list");
    box->setCurrentIndex(i);
    Q_EMIT box->activated(i);
}

// The user drops the list down and clicks the entry with this text.
inline void clickInList(QComboBox *box, const QString &text)
{
    box->showPopup();
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    QAbstractItemView *v = box->view();
    const QRect r = v->visualRect(box->model()->index(i, 0));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    QCoreApplication::processEvents();
}

}  // namespace tavk::test
