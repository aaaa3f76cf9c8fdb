#include "platform/release_elsewhere.h"
#include "tests/common/testmain.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QTest>
#include <QThread>
#include <memory>

using namespace tavk;

namespace {

// Notes the thread each item was destroyed on.
struct Freed {
    QMutex lock;
    QList<QThread *> threads;
};

struct Item {
    explicit Item(Freed *f) : freed(f) {}
    ~Item()
    {
        QMutexLocker held(&freed->lock);
        freed->threads << QThread::currentThread();
    }
    Freed *freed;
};

int freedCount(Freed &f)
{
    QMutexLocker held(&f.lock);
    return int(f.threads.size());
}

}  // namespace

class ReleaseElsewhereTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The container is empty at once either way; a small one is freed
    // here, a large one by another thread, every item of it.
    void emptiedAtOnceFreedByItsSize()
    {
        for (const int items : {10, 20000}) {
            Freed freed;
            QList<std::shared_ptr<Item>> list;
            for (int i = 0; i < items; ++i)
                list << std::make_shared<Item>(&freed);
            releaseElsewhere(list);
            QVERIFY(list.isEmpty());
            list << std::make_shared<Item>(&freed);  // still usable
            list.clear();
            const QDeadlineTimer limit(10000);
            while (freedCount(freed) < items + 1 && !limit.hasExpired())
                QThread::msleep(5);
            QCOMPARE(freedCount(freed), items + 1);
            QMutexLocker held(&freed.lock);
            const int here = int(freed.threads.count(QThread::currentThread()));
            QCOMPARE(here, items >= 10000 ? 1 : items + 1);
        }
    }
};

TAVK_TEST_CLASS(ReleaseElsewhereTest)

#include "release_elsewhere_test.moc"
