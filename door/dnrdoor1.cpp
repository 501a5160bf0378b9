// Entry point of the Dinoro door (filled in by the door's start-up).
int main() { return 0; }
