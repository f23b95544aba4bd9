labels = ["Green", "Blue", "Brown", "Red", "Orange", "Purple"];
multipleSelection = false;
rowHeight = 20;
