// Handing a large container's memory back off the screen's thread.
#pragma once

#include <QThreadPool>
#include <utility>

namespace tavk {

// Empties `held` at once; when it holds at least `atLeast` items their
// memory is handed back by a pool thread. A sheet of 100,000 lines
// takes about a tenth of a second to free, which the next sheet shown
// would otherwise wait for. Only for values that any thread may destroy
// (numbers, texts, dates, byte arrays, lists of them), and containers
// no one else reads: the pool thread drops the last reference.
template <class Container>
void releaseElsewhere(Container &held, qsizetype atLeast = 10000)
{
    if (held.size() < atLeast) {
        held.clear();
        return;
    }
    QThreadPool::globalInstance()->start([gone = std::exchange(held, Container())]() mutable { gone = Container(); });
}

}  // namespace tavk
