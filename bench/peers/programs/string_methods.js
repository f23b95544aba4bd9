// The string methods: join, split, charCodeAt, indexOf, substring, toUpperCase.
function run() {
    var words = [];
    for (var i = 0; i < 2000; i++) words.push("w" + (i * 7919 % 10007));
    var h = 0;
    var n = 0;
    var count = 0;
    var text;
    for (var r = 0; r < 10; r++) {
        text = words.join(" ");
        count += text.split(" ").length;
        for (var k = r; k < text.length; k += 3) h = (h * 31 + text.charCodeAt(k)) % 1000003;
        var pos = text.indexOf("w1");
        while (pos >= 0) {
            n++;
            pos = text.indexOf("w1", pos + 1);
        }
    }
    return count + " " + h + " " + n + " " + text.substring(100, 140).toUpperCase();
}
