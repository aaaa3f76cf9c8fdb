// The older name of the one test ground, kept for the tests that still say
// it: a dialog test starts from the same database and session as a screen's.
#pragma once

#include "tests/common/document_fixture.h"

namespace tavk::test {

using SingleShopDb = DocumentDb;

}  // namespace tavk::test
