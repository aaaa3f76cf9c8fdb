// A data module over a fresh main database, for one shop on a standalone
// machine: where the dialog tests start from.
#pragma once

#include "core/data_module.h"
#include "core/session.h"
#include "tests/common/testdb.h"

#include <memory>

namespace tavk::test {

struct SingleShopDb {
    DbPtr db = freshMainDb();
    DataModule dm;

    SingleShopDb()
    {
        resetSession();
        session().gRunMode = QStringLiteral("单机");
        session().setSingleBranch();
        setDM(&dm);
        dm.Connection1 = db;
    }
    ~SingleShopDb() { setDM(nullptr); }
    SingleShopDb(const SingleShopDb &) = delete;
    SingleShopDb &operator=(const SingleShopDb &) = delete;
};

// A dialog made and shown as its opener does, kept for the test.
template <class Dialog>
std::unique_ptr<Dialog> shown()
{
    auto dlg = std::make_unique<Dialog>();
    dlg->show();
    return dlg;
}

}  // namespace tavk::test
