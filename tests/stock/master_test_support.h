// What the supplier, warehouse and customer screen tests share: the test
// ground with the administrator logged in, typing into boxes, and picture
// files to choose.
#pragma once

#include "core/services/data_module.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/dataset_model.h"
#include "core/screens/master_record_screen.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdb.h"
#include "tests/common/test_values.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace tavk::test {

struct MasterFixture : DocumentDb {
    DbPtr &main = db;

    MasterFixture()
    {
        setOperator(1, QStringLiteral("系统管理员"));
        session().gCompanyName = QStringLiteral("测试公司");
        setToday(QDate(2026, 3, 14));
    }

    int num(const QString &sql, const DbParamList &params = {}) { return main->scalar(sql, params).toInt(); }
    QString text(const QString &sql, const DbParamList &params = {}) { return main->scalar(sql, params).toString(); }
    QStringList log()
    {
        QStringList out;
        for (const auto &row : main->select(QStringLiteral("select 操作流程 from 操作流程 order by 自动编号")).rows)
            out << row.value(0).toString();
        return out;
    }
};



// A new customer or supplier typed into its screen, saved or not.
inline void typeNewRecord(MasterRecordScreen &w, const QString &name, const QString &contact, const QString &region)
{
    w.b1->click();
    typeText(w.e_name, name);
    typeText(w.e_contact, contact);
    typeText(w.e_region, region);
}

// The boxes the Tab key reaches from start, by object name: what a user
// walks through with the keyboard. The window must be active.
inline QStringList tabWalk(QWidget *start, int steps)
{
    QStringList out;
    start->setFocus();
    for (int i = 0; i < steps; ++i) {
        QWidget *now = start->window()->focusWidget();
        QTest::keyClick(now, Qt::Key_Tab);
        now = start->window()->focusWidget();
        out << (now ? now->objectName() : QString());
    }
    return out;
}

// A list's tick column as the user sees it, "name=ticked or not" per row;
// empty when the column is not shown as ticks.
inline QStringList ticks(DataGrid *grid, const QString &nameField, const QString &tickField)
{
    QStringList out;
    const int tick = grid->model()->columnOfField(tickField);
    const int name = grid->model()->columnOfField(nameField);
    if (!qobject_cast<TickDelegate *>(grid->view()->itemDelegateForColumn(tick)))
        return out;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const bool on = TickDelegate::stateOf(grid->model()->index(row, tick)) == Qt::Checked;
        out << grid->model()->index(row, name).data().toString() + (on ? QStringLiteral("=1") : QStringLiteral("=0"));
    }
    out.sort();
    return out;
}

inline bool choose(QComboBox *box, const QString &text)
{
    const int i = box->findText(text);
    if (i < 0)
        return false;
    box->setCurrentIndex(i);
    Q_EMIT box->activated(i);
    return true;
}

// A small real JPEG, and a file that only calls itself one.
inline QString jpegFile(const QString &name)
{
    const QString path = tempDir() + QLatin1Char('/') + name;
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::red);
    if (!image.save(path, "JPG"))
        return {};
    return path;
}

inline QString fakeJpegFile(const QString &name)
{
    const QString path = tempDir() + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("this is a price list, not a picture\n");
    return path;
}

}  // namespace tavk::test
