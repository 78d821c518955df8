/*
 * Runs the tests linked into the program under a QApplication, which widgets need.
 */
#include "support/TestMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    return orvanel::test::runTests<QApplication>(argc, argv);
}
