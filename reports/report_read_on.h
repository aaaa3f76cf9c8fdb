// The next piece of a list opened on its first rows (PagedSelect). A
// reader let go of while the list sat idle is opened again on the rest:
// the same select with "offset" the rows already read, so the select must
// end in an order that fixes every row's place.
#pragma once

#include "platform/db.h"

#include <functional>
#include <memory>

namespace tavk {

class PagedSelect;
class ReaderSession;

// Reads the next piece (the first one too, from a pager just made) and
// counts its rows into rowsRead; pager is null afterwards once every row
// has been read. A pager made again reads pieces of `piece` rows, on
// session when one is given (the connection that holds what the select
// reads). pieceWork, where given, is what the reader does to each piece
// and the room its rows are made with (PagedSelect::setPieceWork).
DbRows readOnePieceMore(std::unique_ptr<PagedSelect> &pager, const DbPtr &db, const QString &sql,
                        const DbParamList &params, qint64 &rowsRead, int piece,
                        const std::shared_ptr<ReaderSession> &session = {},
                        const std::function<void(DbRows &)> &pieceWork = {}, int rowRoom = 0);

}  // namespace tavk
