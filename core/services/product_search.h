// The product name search's reading in pieces (DataModule::FindProducts):
// hits are ordered by 类别, 品名, 商品编号 and only the first ones are read at
// once; Q_foundpro reads the others as its list is scrolled
// (platform/more_rows.h: readOnWhenScrolled, readAllRows).
#pragma once

#include <QString>

namespace tavk {

// A fragment whose hits are many is found by walking the catalogue in list
// order, which reaches the first screenful early; one of few hits is read
// whole through the search index.
struct ProductSearchLimits {
    int firstRows = 100;   // hits read at once
    int moreRows = 1000;   // hits added each time the list reads on
    int denseHits = 20000; // above this (estimated) the list order is walked
    int indexTerms = 300;  // at most this many index terms are asked at once
    int firstWalk = 2000;  // catalogue rows of the first piece of a walk
    int walkRows = 20000;  // the first read stops here once it has a hit
};

// The limits every search reads with (tests make them small).
ProductSearchLimits &productSearchLimits();

// The text with its Latin small letters raised to capitals.
QString latinCapitals(const QString &text);

}  // namespace tavk
