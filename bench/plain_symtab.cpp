// A straightforward symtab for the benchmark to measure against: iostreams, std::string, a
// doubly linked list of nodes from `new`, numbers through `<<`, and a flush after every line.
// It writes the same bytes as symtab for any input without out-of-range numbers, which the
// benchmark checks before it times either.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

namespace {

// The loop in main reads whitespace-separated tokens in pairs, a key and then a command or number,
// and hands each pair to one PlainTable, then lists the whole table. The table owns its nodes
// through raw pointers starting at head, newest first. Insert and erase both search with find
// before they touch the list, so a key stands in it at most once.
struct Node {
    Node* prev = nullptr;
    Node* next = nullptr;
    std::string key;
    std::int32_t value = 0;
};

class PlainTable {
public:
    PlainTable() = default;
    // A copy would share the nodes, and both destructors would delete them.
    PlainTable(const PlainTable&) = delete;
    PlainTable& operator=(const PlainTable&) = delete;
    ~PlainTable()
    {
        while (head != nullptr) {
            // The exchange moves head on before the old node is freed, so next is never read from
            // a deleted node.
            delete std::exchange(head, head->next);
        }
    }

    void insert(const std::string& key, std::int32_t val)
    {
        // An overwrite leaves the node at its place in the listing.
        if (Node* found = find(key)) {
            std::cout << "Overwrote key " << key << " with value new value = " << val << std::endl;
            found->value = val;
            return;
        }
        std::cout << "Inserting key:val " << key << ":" << val << std::endl;
        // New entries go in front: after "a 1" and "b 2" the listing is "b:2, a:1, ".
        Node* node = new Node{nullptr, head, key, val};
        if (head != nullptr) {
            head->prev = node;
        }
        head = node;
    }

    void erase(const std::string& key)
    {
        Node* found = find(key);
        if (found == nullptr) {
            std::cout << " key " << key << " not found. Abort Delete." << std::endl;
            return;
        }
        std::cout << "Delete key " << key << ":" << found->value << std::endl;
        (found->prev != nullptr ? found->prev->next : head) = found->next;
        // The link that led to the node already skips it; without this the follower's prev would
        // dangle, and erasing the follower would write through it.
        if (found->next != nullptr) {
            found->next->prev = found->prev;
        }
        delete found;
    }

    // Null when the key is absent; otherwise the node stays the table's and is valid until erased.
    Node* find(const std::string& key) const
    {
        Node* temp = head;
        while (temp != nullptr && temp->key != key) {
            temp = temp->next;
        }
        return temp;
    }

    void print() const
    {
        for (const Node* temp = head; temp != nullptr; temp = temp->next) {
            std::cout << temp->key << ":" << temp->value << ", ";
        }
        std::cout << std::endl;
    }

private:
    Node* head = nullptr;
};

}  // namespace

int main()
{
    std::cout << "Symbol Table\n"
                 "Instructions:\n"
                 "To insert: Enter a key string and then an integer value, separated by a "
                 "space, then hit return.\n"
              << std::flush;
    std::cout << "To Delete: Enter a key and the letter x , separated by a space, then hit "
                 "return.\n"
              << std::flush;
    std::cout << "To Get a value: Enter a key and the character ? , separated by a space, then "
                 "hit return.\n"
              << std::flush;
    PlainTable table;
    std::string key;
    std::string sval;
    while (true) {
        std::cout << "key? ";
        // Reading from cin flushes the tied cout, so the prompt shows without a flush of its own.
        if (!(std::cin >> key)) {
            break;
        }
        std::cout << "val (or x, or ?) ";
        if (!(std::cin >> sval)) {
            break;
        }
        if (sval == "x") {
            table.erase(key);
        } else if (sval == "?") {
            const Node* found = table.find(key);
            if (found == nullptr) {
                std::cout << "Key " << key << " was not found." << std::endl;
            } else {
                std::cout << "Found key " << key << " with value == " << found->value
                          << std::endl;
            }
        } else {
            // Any other token is a number: "12ab" stores 12, and "xy" stores 0.
            table.insert(key, static_cast<std::int32_t>(std::strtol(sval.c_str(), nullptr, 10)));
        }
        table.print();
    }
    std::cout << std::endl;
    return 0;
}
