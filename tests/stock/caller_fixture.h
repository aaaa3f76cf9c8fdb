// Stand-ins for the document screens that open the shared stock dialogs: a
// visible widget that the screen registry takes for the named form class,
// holding the controls and datasets the dialogs read and write by name.
#pragma once

#include "platform/dataset.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QWidget>

namespace tavk::test {

class CallerFixture : public QWidget {
public:
    explicit CallerFixture(const QString &formClass)
    {
        // The property the screen registry keeps the opened class in.
        setProperty("tavkScreenClass", formClass);
        setObjectName(formClass);
        resize(200, 100);
        show();
    }

    QLineEdit *edit(const QString &name, const QString &text = {})
    {
        auto *e = findChild<QLineEdit *>(name);
        if (!e) {
            e = new QLineEdit(this);
            e->setObjectName(name);
            e->show();
        }
        e->setText(text);
        return e;
    }
    QCheckBox *check(const QString &name, bool on)
    {
        auto *c = new QCheckBox(this);
        c->setObjectName(name);
        c->setChecked(on);
        c->show();
        return c;
    }
    QWidget *widget(const QString &name)
    {
        auto *w = new QTableView(this);
        w->setObjectName(name);
        w->setVisible(true);
        return w;
    }
    // An in-memory line dataset with the given fields, open and empty.
    DataSet *lines(const QString &name, const QList<QPair<QString, FieldType>> &fields)
    {
        auto *ds = new DataSet(this);
        ds->setObjectName(name);
        ds->setMode(DataSet::Unconnected);
        for (const auto &f : fields)
            ds->addField(f.first, f.second);
        ds->open();
        return ds;
    }
    QString text(const QString &name) const
    {
        auto *e = findChild<QLineEdit *>(name);
        return e ? e->text() : QStringLiteral("<none>");
    }
};

}  // namespace tavk::test
