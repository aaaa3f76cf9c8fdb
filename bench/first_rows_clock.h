// How long a report screen takes to show its first rows: start() arms it
// before a query, and it notes the moment the grid has painted the first
// piece read (the rest of the rows follows while the window keeps painting).
#pragma once

#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "reports/report_screen.h"

#include <QAbstractItemView>
#include <QElapsedTimer>

namespace tavk::bench {

class FirstRowsClock {
public:
    explicit FirstRowsClock(ReportScreen &screen)
    {
        m_watch = QObject::connect(screen.q1, &DataSet::afterOpen, &screen, [this, &screen] {
            if (!m_waiting)
                return;
            m_waiting = false;
            screen.g1->view()->viewport()->repaint();
            m_firstShown = elapsedMs();
        });
    }
    ~FirstRowsClock() { QObject::disconnect(m_watch); }
    FirstRowsClock(const FirstRowsClock &) = delete;
    FirstRowsClock &operator=(const FirstRowsClock &) = delete;

    void start()
    {
        m_waiting = true;
        m_clock.start();
    }
    double firstShown() const { return m_firstShown; }
    double elapsedMs() const { return m_clock.nsecsElapsed() / 1e6; }

private:
    QMetaObject::Connection m_watch;
    QElapsedTimer m_clock;
    double m_firstShown = 0;
    bool m_waiting = false;
};

}  // namespace tavk::bench
