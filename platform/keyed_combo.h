// A drop-down over a KeyedList: it reads the offered rows a window at a
// time and shows the name of a stored key it has not read by that key.
#pragma once

#include "platform/field_links.h"
#include "platform/keyed_lookup.h"

#include <QHash>

namespace tavk {

class KeyedComboLink : public ComboKeyLink {
public:
    static constexpr int kWindow = 200;

    KeyedComboLink(DataSource *source, const QString &field, QComboBox *combo, KeyedList list, bool readOnly);
    const KeyedList &list() const { return m_list; }
    // Reads the first window again (the list's rows were written).
    void reloadList();
    // Offers other rows from now on (where and its parameters), read anew.
    void setOffer(const QString &where, const DbParamList &params = {});
    // Reads the next window; false when every offered row is read.
    bool readMore();
    bool hasMore() const { return m_more; }

protected:
    // A key outside the rows read (not offered, or further down the list)
    // shows its name, read by its key.
    QString missingName(const QVariant &key) override;

private:
    KeyedList m_list;
    bool m_more = false;
    QHash<QString, QVariant> m_names;  // names read by key since the last fill
};

// The combo's list reads the offered rows a window at a time; a stored key
// outside the rows read shows its name, read by key.
KeyedComboLink *bindKeyedCombo(DataSource *source, QComboBox *combo, const QString &field, const KeyedList &list,
                               bool readOnly = false);

// An editable box of names (a search box): its list offers the display
// fields of the list's rows a window at a time, read on as it is scrolled
// to its end; the typed text is the box's value.
void offerNamesInWindows(QComboBox *box, const KeyedList &list);
// The list's rows as items (display field, key) after those the box has,
// a window at a time as above.
void offerKeysInWindows(QComboBox *box, const KeyedList &list);
// The same for a select's values of field (a select that orders its rows
// and ends in its order by: the windows are added as limit and offset).
void offerSelectInWindows(QComboBox *box, const std::function<Db *()> &db, const QString &sql, const QString &field,
                          const DbParamList &params = {});

// The name a combo shows: its current item's, or the name shown in place of
// a stored key it has no item for.
QString shownText(const QComboBox *combo);

}  // namespace tavk
