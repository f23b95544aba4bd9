// Follows the radio group: "Single Selection" lets the colour list hold one row, "Multiple
// Selection" several.
function onClick(event) {
    if (event.target.selectedRadio == radio_single) {
        colorList.multipleSelection = false;
    } else {
        colorList.multipleSelection = true;
    }
}

// Names the object that holds the keyboard focus and points the arrow at it, every frame.
display.onEnterFrame = function() {
    var focusPath = Selection.getFocus();
    if (focusPath != null) {
        var mcfocus = eval(focusPath);
        this.label.text = focusPath;
        var mcloc = {x: mcfocus._x, y: mcfocus._y};
        mcfocus._parent.localToGlobal(mcloc);
        arrow_mc._x = mcloc.x;
        arrow_mc._y = mcloc.y;
    } else {
        this.label.text = "There is no object in focus.";
        arrow_mc._x = 0;
        arrow_mc._y = 0;
    }
};

radioGroup.addEventListener("click", onClick);

// Selected from the script, so no "click" reaches onClick and the list stays single.
radio_single.selected = true;

var myButtonFunc = function() {
    fscommand("ShowMsg", "");
};
submitButton.addEventListener("click", myButtonFunc);
