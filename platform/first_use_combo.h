// An editable box whose list is read when it is first needed rather than
// when its screen opens: as it drops down, or as it takes the focus to be
// typed into (its completion offers the items it holds).
#pragma once

#include <QComboBox>

#include <functional>

namespace tavk {

class FirstUseCombo : public QComboBox {
public:
    explicit FirstUseCombo(QWidget *parent = nullptr) : QComboBox(parent) {}
    // Called before each drop-down and focus-in; it decides whether the
    // items it filled are still current.
    void setOnUse(std::function<void()> onUse) { m_onUse = std::move(onUse); }

    void showPopup() override
    {
        used();
        QComboBox::showPopup();
    }

protected:
    void focusInEvent(QFocusEvent *e) override
    {
        used();
        QComboBox::focusInEvent(e);
    }

private:
    void used()
    {
        if (m_onUse)
            m_onUse();
    }

    std::function<void()> m_onUse;
};

}  // namespace tavk
