// Drives a modal dialog from a test. The code under test shows the dialog
// and waits in its event loop; the test's action must run once the dialog
// is the active modal widget, not at a guessed moment (a zero-delay timer
// fires early on a busy machine when anything processes events before the
// dialog shows). whenModal waits for that, with a time limit, then acts:
//
//     test::whenModal<BranchFilterDialog>([](BranchFilterDialog *d) { d->BtnCancel->click(); });
//     MainWindow::ShowBranchFilter(100);
//
// The action must close the dialog; one left open is closed here and fails
// the test, and so does a dialog that never shows within the limit.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace tavk::test {

inline constexpr int kModalWaitMs = 10000;

namespace detail {

inline void whenModalWidget(std::function<QWidget *()> find, std::function<void(QWidget *)> act, int timeoutMs)
{
    auto *timer = new QTimer;
    timer->setInterval(2);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, find, act, timeoutMs] {
        QWidget *w = find();
        if (!w) {
            if (clock->elapsed() < timeoutMs)
                return;
            timer->stop();
            timer->deleteLater();
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
            QTest::qFail("the modal dialog did not show in time", __FILE__, __LINE__);
            return;
        }
        timer->stop();
        timer->deleteLater();
        QPointer<QWidget> shown = w;
        act(w);
        if (shown && shown->isVisible()) {
            shown->close();
            QTest::qFail("the modal dialog stayed open", __FILE__, __LINE__);
        }
    });
    timer->start();
}

}  // namespace detail

// Runs act on the first dialog of class D that becomes the active modal
// widget (D = QWidget: whatever modal widget shows).
template <class D>
void whenModal(std::function<void(D *)> act, int timeoutMs = kModalWaitMs)
{
    detail::whenModalWidget(
        []() -> QWidget * {
            auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
            return d && d->isVisible() ? d : nullptr;
        },
        [act](QWidget *w) { act(static_cast<D *>(w)); }, timeoutMs);
}

// The same for one dialog the test already holds (a stub a factory made,
// a dialog created beforehand).
template <class D>
void whenModal(D *dialog, std::function<void(D *)> act, int timeoutMs = kModalWaitMs)
{
    QPointer<D> p = dialog;
    detail::whenModalWidget(
        [p]() -> QWidget * {
            return p && p->isVisible() && QApplication::activeModalWidget() == p.data() ? p.data() : nullptr;
        },
        [act](QWidget *w) { act(static_cast<D *>(w)); }, timeoutMs);
}

}  // namespace tavk::test
