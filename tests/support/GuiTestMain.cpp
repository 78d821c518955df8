/*
 * Hands the command line to the shared test runner, instantiated for QGuiApplication.
 */
#include "support/TestMain.h"

#include <QGuiApplication>

int main(int argc, char *argv[])
{
    return orvanel::test::runTests<QGuiApplication>(argc, argv);
}
