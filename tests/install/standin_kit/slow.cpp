// Defines a single function that returns the constant 1.
int slowPart() { return 1; }
