/*
 * Each call reads one piece, reopening a released reader where rowsRead says the last piece ended.
 */
#include "reports/report_read_on.h"

#include "platform/paged_select.h"

namespace tavk {

DbRows readOnePieceMore(std::unique_ptr<PagedSelect> &pager, const DbPtr &db, const QString &sql,
                        const DbParamList &params, qint64 &rowsRead, int piece,
                        const std::shared_ptr<ReaderSession> &session,
                        const std::function<void(DbRows &)> &pieceWork, int rowRoom)
{
    if (!pager) {
        // SQLite takes an offset only after a limit, and -1 means no limit: with 2500 rows read, "
        // limit -1 offset 2500" is added.
        const QString rest = sql + (db->isPostgres() ? QStringLiteral(" offset %1") : QStringLiteral(" limit -1 offset %1"))
                                       .arg(rowsRead);
        pager = std::make_unique<PagedSelect>(session, db, rest, params, piece, piece);
    }
    if (pieceWork)
        pager->setPieceWork(pieceWork, rowRoom);
    DbRows rows = pager->next();
    rowsRead += rows.rows.size();
    // A later call with the null pager would run the select again past its last row.
    if (pager->atEnd())
        pager.reset();
    return rows;
}

}  // namespace tavk
