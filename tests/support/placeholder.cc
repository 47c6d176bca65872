// Keeps the support library non-empty while the fixture is being written.
namespace lc_testsupport_placeholder { int unused = 0; }
