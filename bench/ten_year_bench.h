// tavk-bench --ten-year FILE: a shop's file after years of trade, made once
// and kept (300,000 products, 2,000,000 sales bills, 20,000,000 lines and
// movements by default), and what the user feels on it: opening every
// document screen, a scan and a save in the sales bill, the line report's
// first rows, the product sales summary and the receivables ledger, each
// beside its limit, and the program's memory while a line report is open.
#pragma once

#include <QStringList>

namespace tavk::bench {

// Runs the mode on the program's arguments (the first is the program);
// returns the exit code.
int runTenYearBench(const QStringList &args);

// True when the arguments ask for the mode.
bool wantsTenYearBench(const QStringList &args);

}  // namespace tavk::bench
