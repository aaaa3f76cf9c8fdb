// The shared pieces of the document screens that no screen test sees: the
// required-field checks.
#include "core/screens/document_parts.h"
#include "tests/common/testmain.h"

#include <QLineEdit>
#include <QTest>

using namespace tavk;


class DocumentPartsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first failing check is said and its box gets the focus; nothing
    // is said when all pass.
    void requiredChecksStopAtTheFirstFailure()
    {
        QWidget form;
        auto *a = new QLineEdit(&form);
        auto *b = new QLineEdit(&form);
        form.show();
        QStringList said;
        auto say = [&said](const QString &t) { said << t; };
        QVERIFY(passRequired({{false, "甲", a}, {false, "乙", b}}, say));
        QVERIFY(said.isEmpty());
        QVERIFY(!passRequired({{false, "甲", a}, {true, "乙不能为空", b}, {true, "丙", a}}, say));
        QCOMPARE(said, QStringList{"乙不能为空"});
        QCOMPARE(form.focusWidget(), static_cast<QWidget *>(b));
    }
};

TAVK_TEST_CLASS(DocumentPartsTest)
#include "document_parts_test.moc"
