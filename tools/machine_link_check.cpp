// Linked with every object of the machine library and nothing else of ours:
// the link fails if the machine uses a symbol defined outside src/machine.
int main() { return 0; }
