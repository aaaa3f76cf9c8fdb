// The product name search's reading in pieces (DataModule::FindProducts):
// hits are ordered by 类别, 品名, 商品编号 and only the first ones are read at
// once; Q_foundpro reads the others as its list is scrolled
// (platform/more_rows.h: readOnWhenScrolled, readAllRows).
#pragma once

#include "platform/db.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

namespace tavk {

class DataSet;

// A fragment of few hits is read whole through the search index. One of
// many hits is first looked for by walking in list order the categories
// that hold its characters, which meets the first screenful early when the
// hits are spread or crowd into some categories; when the first walkRows
// rows walked hold too few, its hits are taken in list order from the
// index's candidates a page at a time.
struct ProductSearchLimits {
    int firstRows = 100;   // hits read at once
    int moreRows = 1000;   // hits added each time the list reads on (at least)
    int denseHits = 2000;  // above this (estimated) hits are read in pages
    int indexTerms = 300;  // at most this many index terms are asked at once
    int firstWalk = 2000;  // catalogue rows of the first piece of a walk
    int walkRows = 6000;   // the walk's first read stops here
    int listCandidates = 30000;  // the catalogue's list orders at most this many candidates
    int listFirstRows = 500;     // the catalogue's list: rows read at once
    // PostgreSQL: the catalogue's lists of a text of one or two characters
    // walk the categories holding it when their first rows lie within this
    // many rows walked (an estimate); else the hits are sorted.
    int listWalkRows = 20000;
    int listMoreRows = 2000;     // and added each time it reads on (at least)
};

// The limits every search reads with (tests make them small).
ProductSearchLimits &productSearchLimits();

// SQLite: what the trigram index 商品资料_检索 offers for a fragment and its
// Latin capitals.
struct ProductIndexTerms {
    bool usable = false;  // false: no index, or a short fragment of too many terms
    bool none = false;    // usable, and no product holds the fragment
    QString match;        // the FTS5 query (usable and not none)
    qint64 estimate = 0;  // at most this many products hold it
};
ProductIndexTerms productIndexTerms(Db &db, const QString &text);

// The products of one category (none: of those without one), a piece of
// the list order.
struct ProductBlock {
    QVariant category;
    bool none = false;
    qint64 rows = 0;  // products in it
    // For a text of one or two characters: the products holding it (or,
    // with capitals, its Latin capitals) in their name or mnemonic, at most;
    // -1 for a longer text.
    qint64 holding = -1;
};

// The categories that may hold a product whose name or mnemonic holds text
// (those holding each pair of its neighbouring characters, or its one
// character, kept in 商品资料_类别字), in list order; known is false where
// the database keeps no such counts. capitals: the mnemonic is also searched
// in the text's Latin capitals.
struct ProductBlocks {
    bool known = false;
    QVector<ProductBlock> list;
};
ProductBlocks productBlocks(Db &db, const QString &text, bool capitals = true);

// "商品编号 in (the index's candidates)", bound as :q.
QString productCandidates();

// " indexed by" the index of the list order's columns by key, where the file
// has it (empty otherwise): candidates' list places are read from it.
QString narrowProductIndex(Db &db);

// Opens ds on the first rows of rowsSql, a select whose rows are those
// with keys in a page of an ordered select of keys (it holds
// "limit :w offset :s" after that select), ordered again as the keys; the
// rest is read a growing page at a time as its list is scrolled
// (platform/more_rows.h), on the connection db gives at that time.
void openInPages(DataSet *ds, const std::function<Db &()> &db, const QString &rowsSql, const DbParamList &params,
                 int first, int more);

// Reads a list openInPages opened again (after a change to its rows): at
// least as many rows as it had read, the rest as before as it is scrolled,
// the same product current where it is still listed. A plain refresh would
// keep only the first page and stop reading on.
void reopenInPages(DataSet *ds, const std::function<Db &()> &db, int first, int more);

// The term of a name test that takes the product bearing :t as its barcode
// (by key, so that SQLite and a walk test every term on the list order's
// covering index).
QString productBarcodeTerm();

// The keys of the products that pass `test`, in list order (类别, 品名,
// 商品编号), as "select 商品编号 ... order by ..." for openInPages. `test`
// holds only for products whose 条形码 is :t (productBarcodeTerm(), which
// PostgreSQL's sort reads as 条形码=:t, so that the barcode's index and the
// pg_trgm index serve it together) or whose name or mnemonic holds text (capitals: or whose mnemonic holds its Latin capitals). On
// SQLite the trigram index's candidates (and the barcode's products) are
// put in order while they are not too many (:q bound into params), else the
// list order's covering index is walked. PostgreSQL walks, for a text of one
// or two characters, the categories that hold it (productBlocks) in list
// order on that index for the first page (`first` keys) when it lies within
// listWalkRows rows walked, and sorts the hits for the pages after it;
// else it sorts the rows passing the test.
QString productNameKeys(Db &db, const QString &text, const QString &test, DbParamList &params, int first,
                        bool capitals);

// A select of the columns of the rows whose keys a page of `keys` (ordered
// by `order`) holds, in that order.
QString productPagedRows(const QString &columns, const QString &keys, const QString &order);

// The text with its Latin small letters raised to capitals.
QString latinCapitals(const QString &text);

}  // namespace tavk
