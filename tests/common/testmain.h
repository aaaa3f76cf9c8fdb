// Test registry: each test file registers its QObject test classes; the
// area's binary runs them all. Database test classes are marked so the
// PostgreSQL run can run only them.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace tavk::test {

struct Registration {
    const char *name;
    bool usesDatabase;
    std::function<std::unique_ptr<QObject>()> make;
};

int registerTest(const Registration &r);

}  // namespace tavk::test

#define TAVK_TEST_CLASS(Cls)                                                                                  \
    static const int tavk_reg_##Cls = ::tavk::test::registerTest(                                            \
        {#Cls, false, [] { return std::unique_ptr<QObject>(new Cls); }});

#define TAVK_DB_TEST_CLASS(Cls)                                                                               \
    static const int tavk_reg_##Cls = ::tavk::test::registerTest(                                            \
        {#Cls, true, [] { return std::unique_ptr<QObject>(new Cls); }});
