import mx.controls.Button;
var b:Button = Button(_root.createClassObject(Button, "b", 1, {label: "ok"}));
on (release) { trace("x"); }
