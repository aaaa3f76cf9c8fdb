// "会员积分记录查询和积分操作": the members with their accumulated points
// (Quenda_会员积分累计表, kept by core/services/member_points.h) and, for
// the current member, every row of the points ledger. Reads only; prints
// and exports the ledger rows.
#pragma once

#include "platform/db.h"
#include "platform/form_kit.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;

class PointsLogScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TYhyzfcsfrm")
public:
    explicit PointsLogScreen(QWidget *parent = nullptr);

    void FormShow() override;
    void SearchClick();  // 查询, or Enter in the search box
    void PrintLedger();  // 打印会员积分明细报表
    void ExportLedger(int kind);

    DataSet *q1 = nullptr;  // members and their points
    DataSet *q2 = nullptr;  // the current member's ledger
    DataGrid *g1 = nullptr;
    DataGrid *g2 = nullptr;
    QLineEdit *e1 = nullptr;     // search text
    QComboBox *c1 = nullptr;     // search kind
    QLabel *upperBand = nullptr;
    QLabel *lowerBand = nullptr;

private:
    void openMembers(const QString &sql, const DbParamList &params);
    void memberChanged();
};

}  // namespace tavk
