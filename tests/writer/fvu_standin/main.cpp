// Stand-in for the File Validation Utility, started by the tests in place of Java:
//   fvu_standin -jar <jar> <statement.txt> <stem>err.Html <stem>.fvu 0 <version> 1 <csi file or ""> <consolidated>
// It checks the argument list, records it in "<jar>.args" (one argument a line), and writes what the utility
// writes beside the statement: the validated file and the response report, or with "error" the error report
// and the .err file. The jar file's words choose the behaviour: "error", "hang" (stay running afterwards, as
// the utility does while its closing message waits for an answer), "delay=<ms>" (wait before writing),
// "fail" (a jar Java cannot run: a message on standard error, exit code 1, nothing written), "crash" (ends
// abnormally, nothing written), "form27a=<file name>" with "form27adelay=<ms>" (after the validated file, wait
// and then write the Form 27A file of that name beside the statement).
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool isFile(const std::string &path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool write(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

int fail(const std::string &why)
{
    std::cerr << "fvu_standin: " << why << "\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2) {
        std::ofstream log(args[1] + ".args", std::ios::binary | std::ios::trunc);
        for (const auto &a : args)
            log << a << "\n";
    }
    if (args.size() != 10)
        return fail("expected 10 arguments, got " + std::to_string(args.size()));
    const std::string &jar = args[0] == "-jar" ? args[1] : std::string();
    if (!isFile(jar))
        return fail("-jar <jar> missing");
    const std::string &statement = args[2];
    if (!isFile(statement) || statement.size() < 4 || statement.substr(statement.size() - 4) != ".txt")
        return fail("statement file missing: " + statement);
    const std::string stem = statement.substr(0, statement.size() - 4);
    if (args[3] != stem + "err.Html")
        return fail("error report name: " + args[3]);
    if (args[4] != stem + ".fvu")
        return fail("validated file name: " + args[4]);
    if (args[5] != "0" || args[7] != "1" || args[6].empty())
        return fail("fixed arguments or version");
    if (!args[8].empty() && !isFile(args[8]))
        return fail("CSI file missing: " + args[8]);
    if (!isFile(args[9]))
        return fail("consolidated file missing: " + args[9]);

    bool error = false, hang = false, failRun = false, crash = false;
    int delayMs = 0, form27ADelayMs = 0;
    std::string form27A;
    std::ifstream jarIn(jar);
    std::string word;
    while (jarIn >> word) {
        if (word == "error")
            error = true;
        else if (word == "hang")
            hang = true;
        else if (word == "fail")
            failRun = true;
        else if (word == "crash")
            crash = true;
        else if (word.rfind("delay=", 0) == 0)
            delayMs = std::stoi(word.substr(6));
        else if (word.rfind("form27a=", 0) == 0)
            form27A = word.substr(8);
        else if (word.rfind("form27adelay=", 0) == 0)
            form27ADelayMs = std::stoi(word.substr(13));
    }
    if (failRun) {
        std::cerr << "Error: Invalid or corrupt jarfile " << jar << "\n";
        return 1;
    }
    if (crash)
        std::raise(SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));

    std::ifstream in(statement, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    if (error) {
        write(stem + ".err", "T_FV_6302^Invalid record\r\n");
        write(args[3], "<html><body>Errors found</body></html>\r\n");
    } else {
        write(args[4], content.str());
        write(stem + ".Html", "<html><body>File validated successfully</body></html>\r\n");
        if (!form27A.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(form27ADelayMs));
            write((fs::path(statement).parent_path() / form27A).string(), "Form 27A");
        }
    }
    if (hang) {
        // The real utility waits here for its closing message to be answered; give up after two minutes so a
        // test that fails to end it leaves nothing behind for long.
        std::this_thread::sleep_for(std::chrono::minutes(2));
    }
    return 0;
}
