// Desktop fakes for one test function. Any box or file dialog the test did
// not script, and any scripted one that never came, fails the test when the
// object goes out of scope:
//
//     tavk::test::TestDesktop desk;
//     desk.messages().expectQuestion("确实删除", true).expectInformation("删除成功");
//     ... drive the screen ...
#pragma once

#include "platform/desktop_fake.h"

#include <QTest>

namespace tavk::test {

class TestDesktop : public FakeDesktop {
public:
    ~TestDesktop() override
    {
        // A test that already failed has said what went wrong; the leftover
        // script would only repeat it.
        if (QTest::currentTestFailed())
            return;
        const QStringList list = problems();
        if (!list.isEmpty())
            QTest::qFail(qPrintable(QStringLiteral("desktop: ") + list.join(QStringLiteral("; "))), __FILE__, __LINE__);
    }
};

}  // namespace tavk::test
