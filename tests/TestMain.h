#pragma once

#include <QTemporaryDir>
#include <QTest>

// Runs several Qt Test classes in one executable, each with the same arguments, and
// keeps the user's own settings and data out of reach of the tests.
namespace vdtest {

inline void isolateUserFolders()
{
    static QTemporaryDir config;
    static QTemporaryDir data;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A first argument that names one of the classes runs that class alone, with the
// remaining arguments (test functions, options) handed to it.
template<typename... Tests> int runAll(int argc, char **argv)
{
    const char *only = argc > 1 ? argv[1] : "";
    const bool chosen = ((qstrcmp(only, Tests::staticMetaObject.className()) == 0) || ...);
    if (chosen) {
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    int failures = 0;
    auto one = [&](auto &&test) {
        if (!chosen || qstrcmp(only, test.metaObject()->className()) == 0)
            failures += QTest::qExec(&test, argc, argv);
    };
    (one(Tests{}), ...);
    return failures;
}

} // namespace vdtest

#define VD_TEST_MAIN(Application, ...)                                                             \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        vdtest::isolateUserFolders();                                                              \
        Application app(argc, argv);                                                               \
        return vdtest::runAll<__VA_ARGS__>(argc, argv);                                            \
    }
