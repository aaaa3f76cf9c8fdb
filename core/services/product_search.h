// The product name search's reading in pieces (DataModule::FindProducts):
// hits are ordered by 类别, 品名, 商品编号 and only the first ones are read at
// once; Q_foundpro reads the others as its list is scrolled
// (platform/more_rows.h: readOnWhenScrolled, readAllRows).
#pragma once

#include <QString>

namespace tavk {

// A fragment of few hits is read whole through the search index. One of
// many hits is first looked for by walking the catalogue in list order,
// which meets the first screenful early when the hits are spread; when the
// first walkRows rows hold too few (the hits crowd further on), its hits
// are taken in list order from the index's candidates a page at a time.
struct ProductSearchLimits {
    int firstRows = 100;   // hits read at once
    int moreRows = 1000;   // hits added each time the list reads on (at least)
    int denseHits = 2000;  // above this (estimated) hits are read in pages
    int indexTerms = 300;  // at most this many index terms are asked at once
    int firstWalk = 2000;  // catalogue rows of the first piece of a walk
    int walkRows = 6000;   // the walk's first read stops here
};

// The limits every search reads with (tests make them small).
ProductSearchLimits &productSearchLimits();

// The text with its Latin small letters raised to capitals.
QString latinCapitals(const QString &text);

}  // namespace tavk
