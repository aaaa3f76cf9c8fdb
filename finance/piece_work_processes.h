// The piece-work processes 工序价格 without widgets: the checks of a process
// typed on the wage-items screen, its save and its delete, each one
// transaction with its log line.
#pragma once

#include "finance/wage_item_register.h"

#include <QString>
#include <optional>

namespace tavk {

class Db;

struct ProcessInput {
    int id = 0;  // 0: a new process
    QString name;
    int departmentId = 0;  // stored in 工种代码, shown as 所属部门
    QString price;         // as typed
    QString mnemonic;
    bool disabled = false;
};

class PieceWorkProcesses {
public:
    explicit PieceWorkProcesses(Db &db) : m_db(db) {}

    std::optional<WageRefusal> check(const ProcessInput &in);
    // Writes the row and "更新计件工序项目" in one transaction; the id saved.
    int save(const ProcessInput &in);

    // "本条记录已产生数据,不能更改或删除!" when a piece-work record names it.
    std::optional<WageRefusal> mayDelete(int id);
    // Deletes with "删除计件工序项目" in one transaction (false: a record
    // names it, nothing deleted).
    bool remove(int id);

private:
    Db &m_db;
};

}  // namespace tavk
