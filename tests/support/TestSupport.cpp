// Shared helpers for the test programs live in this folder.
namespace rv::test {
int supportLinked() { return 1; }
} // namespace rv::test
