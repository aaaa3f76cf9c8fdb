#pragma once

#include <QDialog>

namespace tavk {

class TGProchangefrm : public QDialog {
    Q_OBJECT
public:
    explicit TGProchangefrm(QWidget *parent = nullptr);
};

}  // namespace tavk
