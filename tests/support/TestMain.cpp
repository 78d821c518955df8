/*
 * Runs the tests linked into the program under a QCoreApplication, without widgets.
 */
#include "support/TestMain.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    return orvanel::test::runTests<QCoreApplication>(argc, argv);
}
