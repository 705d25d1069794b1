/*
 * Prepares memory for query results, creates the application, moves to the working folder when
 * installed, then runs the program.
 */
#include "clinic/app/ClinicProgram.h"
#include "clinic/app/InstalledFolder.h"
#include "platform/data/QueryRunner.h"
#include "platform/widgets/ErrorGuard.h"

int main(int argc, char* argv[])
{
    PrepareMemoryForQueryResults();
    GuardedApplication app(argc, argv);
    UseWorkingFolderWhenInstalled();
    return runClinicProgram(app);
}
