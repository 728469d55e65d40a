// Software timers fired from the program's waiting loop, the monotonic tick
// counter (18.2 ticks per second) they rest on, and the small singly linked
// list that holds the timers and that other modules use for their own lists.
#pragma once

#include <cstdint>

// Called with the timer's identifier each time the timer fires.
using TimerCallback = void (*)(int id);

// One list node: the element (owned by the caller unless told otherwise) and the next node.
struct ListNode {
    void *element;
    ListNode *next; // null at the end
};

// Creates a repeating timer of ms milliseconds (rounded to the nearest whole tick);
// returns its identifier 1 to 64, -1 when none is free, -2 when out of memory.
int setTimer(unsigned ms, TimerCallback callback);
// Removes and frees the timer; 0 done, -1 no such timer.
int clearTimer(int id);
// Removes and frees all timers; returns 0.
int deleteTimer();
// Fires every timer whose due tick has passed (once per check) and re-arms it from now.
void checkTimer();
// The tick count: 32 bits, only grows (1 tick = 1/18.2 s).
uint32_t programTick();

// Appends a node for the element; 0 done, -1 already in the list (same address), -2 out of memory.
int addList(ListNode **head, void *element);
// Unlinks and frees the node holding the element (not the element); 0 done, -1 not found.
int removeList(ListNode **head, void *element);
// Frees every node, and every element (with free(), so malloc'ed) when free_elements is 1; head becomes null; 0.
int deleteList(ListNode **head, int free_elements);
// The next node; null for a null node.
ListNode *nextList(ListNode *node);
// The node's element; null for a null node.
void *getList(ListNode *node);

// Tests: removes all timers and restarts identifiers and the tick count.
void timers_reset();
